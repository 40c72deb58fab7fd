// extrarep's side of the report frame: its prompts, the paper-change box, the
// header's widths and its own settings screen.
#pragma once

// Installs them into the report frame (reports/report_frame.h); start-up calls
// it before the menu is first shown.
void use_extrarep_report_texts();

// The ledger program's side of the report frame: its prompts, the paper-change
// box, the header's widths and the report settings screen.
#pragma once

// Installs them into the report frame (reports/report_frame.h); start-up calls
// it before the first menu.
void use_ledger_report_texts();

// Multiple entry analysis: one reference analysed over several nominal codes.
#pragma once

// Action of "6 MULTIPLE Entry Analysis" of the postings menu.
void multiple_entry_action();

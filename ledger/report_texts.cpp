/*
 * Fills one local ReportProgram with the prompts, widths and settings screen, then hands it over
 * whole through report_use_program, so a new setting has to be assigned before that last call.
 */
#include "ledger/report_texts.h"

#include "data/options_screens.h"
#include "reports/report_frame.h"

void use_ledger_report_texts() {
  ReportProgram program;
  program.printer_notice = "Output to printer .Please wait";
  program.name_width = 15;
  program.lines_after_header = 4;
  program.select_ledger_after_header = false;
  program.page_prompt = "Press return (Q to Quit)";
  program.pause_title = "Press return to continue... If printing change your paper.";
  program.pause_line = "Coninue or Q Quit";
  program.finish_prompt = "Press return ";
  program.settings_screen = report_settings_screen;
  program.take_down_menu_first = true;
  report_use_program(program);
}

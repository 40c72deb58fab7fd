#include "extrarep/report_texts.h"

#include "extrarep/settings_screen.h"
#include "reports/report_frame.h"

void use_extrarep_report_texts() {
  ReportProgram program;
  program.printer_notice = "Output to Printer.Please wait";
  // The name's area reaches column 20, so a title that follows it on the
  // same line starts at column 21.
  program.name_width = 20;
  program.lines_after_header = 5;
  program.select_ledger_after_header = true;
  program.page_prompt = "Press a key,Q to Quit";
  program.pause_title = "Press a key to continue....If printing change your paper!";
  program.pause_line = "Contiune or Q Quit";
  program.finish_prompt = "Press a key to continue";
  program.settings_screen = extra_settings_screen;
  // The settings screen takes down the menu itself.
  program.take_down_menu_first = false;
  report_use_program(program);
}

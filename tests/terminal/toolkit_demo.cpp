// toolkit_demo: a menu, a message box, an entry form and the browse and edit
// screen over a scratch table, through the real terminal backend, for the
// tmux tests. F10 anywhere writes video memory to the file named by the first
// argument (without passing the key on), so that a test can compare what
// tmux shows with what the program drew. Run it in a scratch directory: it
// creates DEMO.DBF and DEMONAME.NDX there when they are missing.
#include <filesystem>
#include <string>

#include "engine/d4.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "toolkit/g4.h"
#include "toolkit/n4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"
#include "video_dump.h"

namespace {

// Relative by default, so the dump lands in the working directory; main puts the first argument
// here before the filter that reads it is installed.
std::string dump_path = "video.dump";

// Keyboard filter: what it returns takes the key's place. F10 becomes 0, so no menu or form acts
// on it and the screen dumped is the one the test was looking at.
int dump_on_f10(int k) {
  if (k != key::f10) return k;
  video_dump_to(dump_path);
  return 0;
}

void close_tables() { d4close_every(); }

// Field references shared by open_demo_table, which sets them, and by demo_list and demo_form,
// which bind entry fields to them. They stay -1 until the table is open.
struct DemoFields {
  int name = -1, amount = -1, when = -1;
} fields;

// Fills the table when DEMO.DBF is absent; a later run in the same directory finds the records as
// they were left. Both paths then open the table, attach the index and start at the first record.
void open_demo_table() {
  if (!std::filesystem::exists("DEMO.DBF")) {
    d4create_table("DEMO", {{"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 8, 2}, {"WHEN", 'D', 8, 0}});
    d4open_table("DEMO");
    struct Row {
      const char* name;
      double amount;
      const char* when;
    } rows[] = {{"Carrots", 12.5, "19930305"}, {"Apples", 3.2, "19930401"}, {"Beans", 100, "19930102"}};
    // Taken before the loop, which writes the record buffer through these references.
    fields = {f4ref("NAME"), f4ref("AMOUNT"), f4ref("WHEN")};
    for (const Row& r : rows) {
      // Blanked first so that nothing of the previous row is carried over, then filled field by
      // field and added.
      d4blank_record();
      f4put_text(fields.name, r.name);
      f4put_double(fields.amount, r.amount);
      f4put_text(fields.when, r.when);
      d4add_record();
    }
    i4create("DEMONAME", "NAME");
  }
  d4open_table("DEMO");
  i4make_current(i4attach("DEMONAME"));
  // Looked up again after the open above, because a run that found DEMO.DBF skipped the branch
  // that set them.
  fields = {f4ref("NAME"), f4ref("AMOUNT"), f4ref("WHEN")};
  d4first_record();
}

void message_box() {
  w4notice(" Notice ", {"This is a message box.", "\xC9\xCD\xBB Box drawing \x9C 12.50 \x01", "Press a key ..."});
}

void entry_form() {
  // Static because the form's fields are given their addresses: what is typed is still there when
  // the form is opened again in the same run.
  static std::string name = "Alice               ";
  static std::string when = "19930305";
  static double amount = 12.5;
  const int window = w4box_new(6, 10, 14, 69);
  w4edge_chars(kDoubleBorder, attr::grey);
  w4heading(0, -1, " Entry form ", attr::bright_white);
  w4save_under();
  w4show(window);
  w4text_at(1, 2, "Name");
  g4text_field(1, 12, &name);
  // Takes no field number: it goes with the field added just before it, as g4sizes below does, so
  // these calls must follow their field directly.
  g4help_line("Type a name");
  w4text_at(3, 2, "Date");
  g4date_field(3, 12, &when);
  g4help_line("The date as DD/MM/YY");
  w4text_at(5, 2, "Amount");
  g4double_field(5, 12, &amount);
  g4sizes(8, 8);
  g4help_line("An amount in pounds");
  g4run_form();
  w4take_down(window);
  w4dispose(window);
}

int data_window(int top, int left, int bottom, int right, const char* title) {
  const int window = w4box_new(top, left, bottom, right);
  w4edge_chars(kDoubleBorder, attr::grey);
  w4heading(0, -1, title, attr::grey);
  w4keep_image();
  w4show(window);
  g4drop_fields(0);
  return window;
}

int demo_list() {
  data_window(1, 10, 23, 69, " Browse the demo table ");
  w4text_at(1, 1, "Name");
  g4data_field(-1, 1, fields.name);
  w4text_at(1, 23, "Amount");
  g4data_field(-1, 23, fields.amount);
  w4text_at(1, 33, "Date");
  g4data_field(-1, 33, fields.when);
  return w4make_current(-1);
}

int demo_form() {
  data_window(1, 10, 12, 69, " Edit a demo record ");
  w4text_at(2, 2, "Name");
  g4data_field(2, 12, fields.name);
  g4help_line("The name of the thing");
  w4text_at(4, 2, "Amount");
  g4data_field(4, 12, fields.amount);
  w4text_at(6, 2, "Date");
  g4data_field(6, 12, fields.when);
  return w4make_current(-1);
}

void browse_screen() {
  v4row_hook(nullptr);
  d4pick_table(d4open_table("DEMO"));
  v4table_screen(demo_list, demo_form);
}

// Starts at 1, so a result of 0 matches no item. main ends the demo on anything but the first
// three values.
enum Choice { kMessage = 1, kForm, kBrowse, kQuit };

int main_menu() {
  w4wipe(-1);
  w4cursor_at(-1, -1);
  const int menu = w4box_new(-1, -1, -1, -1);
  w4heading(0, -1, " Toolkit demo ", attr::bright_white);
  struct Item {
    const char* text;
    int hot_key;
    const char* note;
    int value;
  } items[] = {
      {"1  Message box     ", '1', "Shows a message box", kMessage},
      {"2  Entry form      ", '2', "Reads a form of three fields", kForm},
      {"3  Browse and edit ", '3', "The browse and edit screen over DEMO", kBrowse},
      {"Q  Quit            ", 'Q', "Ends the demo", kQuit},
  };
  for (const Item& it : items) {
    // Comes first for each item, since the three calls after it name no item and apply to the one
    // just added.
    n4add_item(it.text);
    n4hot_key(it.hot_key, 0, 0);
    n4item_note(it.note);
    n4item_value(it.value);
  }
  n4calc(menu, 6, 28);
  w4make_current(menu);
  w4edge_chars(kMenuBorder, attr::grey);
  const int result = n4run(menu);
  w4dispose(menu);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) dump_path = argv[1];
  console_start();
  // Installed before the engine starts and the table is opened, so that an error there already has
  // its window.
  w4install_error_window();
  console_set_end_of_input_hook(close_tables);
  d4engine_start();
  open_demo_table();
  kbd_set_filter(dump_on_f10);
  for (;;) {
    const int choice = main_menu();
    if (choice == kMessage)
      message_box();
    else if (choice == kForm)
      entry_form();
    else if (choice == kBrowse)
      browse_screen();
    else
      break;
  }
  d4close_every();
  w4wipe(-1);
  console_stop();
  return 0;
}

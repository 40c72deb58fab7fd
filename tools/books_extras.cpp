/*
 * Looks a verb up in one fixed table that pairs it with a command function and its help text. The
 * verb test, the dispatch and the usage text share that table, so a new row reaches all three.
 * Call books_extras_run only with a verb that books_extras_command accepts, because it uses the
 * lookup's result unchecked.
 */
#include "tools/books_extras.h"

#include <ostream>

#include "tools/books_backup.h"
#include "tools/books_journal.h"
#include "tools/books_pdf.h"
#include "tools/books_vat_return.h"

namespace {

using command_fn = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

struct extra_command {
  const char* verb;
  command_fn run;
  // Holds the address of the help variable, not its value, so the table does not depend on another
  // file's variable being initialised first.
  const char* const* help;
};

const extra_command kCommands[] = {
    {"pdf", books_pdf_command, &kPdfHelp},
    {"backup", books_backup_command, &kBackupHelp},
    {"restore", books_restore_command, &kRestoreHelp},
    {"vat-return", books_vat_return_command, &kVatReturnHelp},
    {"journal", books_journal_command, &kJournalHelp},
};

const extra_command* find(const std::string& verb) {
  for (const extra_command& command : kCommands) {
    if (verb == command.verb) return &command;
  }
  return nullptr;
}

}  // namespace

bool books_extras_command(const std::string& verb) { return find(verb) != nullptr; }

int books_extras_run(const std::vector<std::string>& words, std::ostream& out,
                     std::ostream& err) {
  const extra_command* command = find(words.at(0));
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  // A help word wins wherever it stands, before the command itself checks its arguments.
  for (const std::string& word : rest) {
    if (word == "--help" || word == "-h") {
      out << *command->help;
      return 0;
    }
  }
  return command->run(rest, out, err);
}

// Relies on each help text opening with the seven characters of "usage: ".
std::string books_extras_usage() {
  std::string usage;
  for (const extra_command& command : kCommands) {
    const std::string help = *command.help;
    const size_t end = help.find('\n');
    usage += "       " + help.substr(7, end - 7) + "\n";  // after "usage: "
  }
  return usage;
}

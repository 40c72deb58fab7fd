// `books backup` and `books restore`: the eleven book files in one
// compressed archive (a gzip-compressed tar, written and read by libarchive)
// with a manifest of each file's size and SHA-256.
//
// The backup is taken under the books' own locks: every table and index is
// opened as the programs open them, so that while `ledger` or `extrarep`
// works on the books the backup refuses, and no record is copied half
// written. The restore reads the whole archive and checks every file against
// the manifest before it writes anything; it replaces books already in the
// folder only when told to, and never while a program holds them; then it
// checks the books it has written as `books check` does.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The manifest's name inside the archive, before the eleven files.
extern const char* const kBackupManifest;

int books_backup_command(const std::vector<std::string>& words, std::ostream& out,
                         std::ostream& err);
int books_restore_command(const std::vector<std::string>& words, std::ostream& out,
                          std::ostream& err);
extern const char* const kBackupHelp;
extern const char* const kRestoreHelp;

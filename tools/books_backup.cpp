/*
 * Packs the book files of a folder into a gzip-compressed tar and puts them back from one. A
 * backup opens the tables through the engine, reads the files into memory, and writes the archive
 * after the engine's scope has ended, under a temporary path until it is committed. A restore
 * reads and verifies the archive in memory, locks the books it will replace, writes all the new
 * files, commits them one by one, and then checks the folder through an engine session. The
 * manifest ties the two together: manifest_of writes the lines that verify_members reads back.
 */
#include "tools/books_backup.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "data/book_files.h"
#include "engine/d4.h"
#include "engine/file_lock.h"
#include "tools/books_arguments.h"
#include "tools/books_check.h"
#include "tools/books_output_file.h"
#include "tools/books_session.h"

// The name is part of the archive format: read_archive lets through this name and the book files'
// names, so after a change of name, archives made earlier would be refused.
const char* const kBackupManifest = "MANIFEST";

const char* const kBackupHelp =
    "usage: books backup DIR [-o FILE]\n"
    "\n"
    "Copies the eleven book files of DIR into one compressed archive (tar and\n"
    "gzip), with a manifest of each file's size and SHA-256. The copy is taken\n"
    "under the books' own locks: while ledger or extrarep has the books open,\n"
    "the backup refuses and copies nothing. The archive is named\n"
    "books-CCYYMMDD-HHMMSS.tar.gz after the local date and time and goes into\n"
    "the current folder, or into FILE (a folder, or the archive's own name).\n"
    "It is written whole or not at all.\n"
    "\n"
    "Exit status: 0 done, 1 the books are missing, in use or unreadable, or the\n"
    "archive could not be written, 2 bad usage.\n";

const char* const kRestoreHelp =
    "usage: books restore FILE DIR [--force]\n"
    "\n"
    "Puts the books of the backup FILE (made by books backup) into DIR, making\n"
    "the folder when it is not there. Every file of the archive is checked\n"
    "against the manifest (size and SHA-256) before anything is written; a\n"
    "damaged archive or a wrong checksum writes nothing. Books already in DIR\n"
    "are replaced only with --force, and never while a program has them open.\n"
    "The restored books are then checked as books check does.\n"
    "\n"
    "Exit status: 0 restored and sound, 1 refused, damaged, or the restored\n"
    "books have faults, 2 bad usage.\n";

namespace {

// One file held whole in memory. The manifest takes the same form on its way into the archive.
struct book_copy {
  std::string name;   // canonical: "PLAXON3.DBF"
  std::string bytes;
};

std::string upper(const std::string& text) {
  std::string out;
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 may be.
  for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Gives 64 lower-case digits, the high half of a byte first, so byte 175 becomes "af".
// verify_members compares this text exactly, so the case of the digits must not change.
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* const kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// The book files in `dir` as named on disk, by canonical name.
std::map<std::string, std::string> book_files_in(const std::filesystem::path& dir) {
  std::map<std::string, std::string> found;
  std::error_code ec;
  const std::vector<std::string> wanted = book_file_names();
  // A folder that cannot be opened sets ec and gives no entries, so the result is an empty map, as
  // for a folder without books.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    for (const std::string& book : wanted) {
      // Names match in any case. If two files differ only in case, emplace keeps the first one
      // met.
      if (upper(name) == book) found.emplace(book, name);
    }
  }
  return found;
}

bool read_whole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Opens every table and index of the books as the programs do, so that the
// locks are held while the files are read; then reads them.
bool copy_books_locked(std::vector<book_copy>* copies, std::string* error) {
  const std::map<std::string, std::string> present = book_files_in(".");
  if (present.empty()) {
    *error = "no books here: none of the eleven book files is in this folder";
    return false;
  }
  // All the names are checked before a table is opened, which also means that present.at below
  // cannot fail.
  for (const std::string& name : book_file_names()) {
    if (present.count(name) == 0) {
      *error = name + " is missing, so these books are not whole (books check tells more)";
      return false;
    }
  }
  EngineErrorCatcher errors;
  for (const book_table& table : book_tables()) {
    bool opened = d4open_table(table.name.c_str()) >= 0;
    for (const book_index& index : table.indexes) {
      // After the first failure no further index of the table is attached, so the error reported
      // belongs to the step that failed.
      opened = opened && i4attach(index.name.c_str()) >= 0;
    }
    if (!opened) {
      *error = "the books cannot be opened under their locks (" + EngineErrorCatcher::last() +
               "); nothing was copied";
      return false;
    }
  }
  // The tables are still open here, and must be: closing them before the reads would let another
  // program write between two files.
  for (const std::string& name : book_file_names()) {
    book_copy copy{name, {}};
    if (!read_whole(present.at(name), &copy.bytes)) {
      *error = present.at(name) + " cannot be read";
      return false;
    }
    copies->push_back(std::move(copy));
  }
  return true;
}

// A line reads as "PLAXON3.DBF 2048" followed by the 64-digit checksum. The reader splits lines at
// blanks and skips those that begin with '#', so a name may not contain a blank and the notes must
// keep their '#'.
std::string manifest_of(const std::vector<book_copy>& copies, const std::string& taken,
                        const std::string& from) {
  std::string text = "# Plaxon Accounts books, backed up " + taken + " from " + from + "\n";
  text += "# name, size in bytes, SHA-256\n";
  for (const book_copy& copy : copies) {
    text += copy.name + " " + std::to_string(copy.bytes.size()) + " " + sha256_hex(copy.bytes) + "\n";
  }
  return text;
}

// These deleters release the libarchive handles on whichever path a function returns.
struct ArchiveWriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct ArchiveReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// Writes the members in the order given. After a failure a partial file may remain at `path`, so
// the caller passes a temporary path and commits it only when this returns true.
bool write_archive(const std::string& path, const std::vector<book_copy>& members,
                   std::string* error) {
  std::unique_ptr<archive, ArchiveWriteDeleter> a(archive_write_new());
  archive_write_set_format_pax_restricted(a.get());
  archive_write_add_filter_gzip(a.get());
  bool ok = archive_write_open_filename(a.get(), path.c_str()) == ARCHIVE_OK;
  const time_t now = std::time(nullptr);
  for (const book_copy& member : members) {
    if (!ok) break;
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    // The size has to be known before the header is written, because a tar header stands ahead of
    // its data and states the length.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size()));
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_mtime(entry.get(), now, 0);
    // The byte count is compared with the full size, so a short write fails as an error does. An
    // empty member passes with 0 written.
    ok = archive_write_header(a.get(), entry.get()) == ARCHIVE_OK &&
         archive_write_data(a.get(), member.bytes.data(), member.bytes.size()) ==
             static_cast<la_ssize_t>(member.bytes.size());
  }
  // Closing writes out what is still buffered and the end of the archive, so a full disk may show
  // up only here. Leaving the close to the deleter would lose that result.
  ok = ok && archive_write_close(a.get()) == ARCHIVE_OK;
  if (!ok) {
    const char* why = archive_error_string(a.get());
    *error = path + ": the archive could not be written: " + (why != nullptr ? why : "error");
  }
  return ok;
}

// Each call reads the clock anew, so the time in the archive's name can be earlier than the one in
// its manifest. The buffer holds 63 characters; the formats used here give 15 and 19.
std::string local_stamp(const char* format) {
  const time_t now = std::time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

// Reads every member of the archive into memory; false with a reason when it
// is not an archive, is damaged, or holds anything but the manifest and the
// book files, once each.
bool read_archive(const std::string& path, std::map<std::string, std::string>* members,
                  std::string* error) {
  std::unique_ptr<archive, ArchiveReadDeleter> a(archive_read_new());
  // Only gzip and tar are enabled, so an archive of another kind fails at opening or at its first
  // header.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK) {
    *error = path + ": damaged, or not a books backup: " + archive_error_string(a.get());
    return false;
  }
  std::vector<std::string> allowed = book_file_names();
  allowed.push_back(kBackupManifest);
  archive_entry* entry = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      *error = path + ": the archive is damaged: " + archive_error_string(a.get());
      return false;
    }
    // A member without a name becomes "", which is not on the list and is refused below.
    const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    // The name must match exactly, so "./PLAXON3.DBF" or a name in lower case is refused, and so
    // is a link or a folder under a permitted name.
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end() ||
        archive_entry_filetype(entry) != AE_IFREG) {
      *error = path + ": not a books backup: it holds '" + name + "'";
      return false;
    }
    if (members->count(name) != 0) {
      *error = path + ": not a books backup: it holds " + name + " twice";
      return false;
    }
    std::string bytes;
    char block[1 << 16];
    la_ssize_t n;
    // The read gives 0 at the end of the member and a negative number on damage. Both end the
    // loop, so n is tested again afterwards.
    while ((n = archive_read_data(a.get(), block, sizeof block)) > 0) {
      bytes.append(block, static_cast<size_t>(n));
    }
    if (n < 0) {
      *error = path + ": the archive is damaged: " + archive_error_string(a.get());
      return false;
    }
    (*members)[name] = std::move(bytes);
  }
  return true;
}

// Checks every book file of the archive against its manifest line.
bool verify_members(const std::map<std::string, std::string>& members, const std::string& path,
                    std::vector<book_copy>* books, std::string* error) {
  const auto manifest = members.find(kBackupManifest);
  if (manifest == members.end()) {
    *error = path + ": not a books backup: it has no manifest";
    return false;
  }
  std::map<std::string, std::pair<std::string, std::string>> listed;  // name -> size, sha
  std::istringstream lines(manifest->second);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, size, sha;
    if (!(words >> name >> size >> sha)) {
      *error = path + ": the manifest is damaged: '" + line + "'";
      return false;
    }
    // If a name is listed twice the later line counts. Names that are not book files do no harm,
    // as they are never looked up.
    listed[name] = {size, sha};
  }
  // Going through the expected names, not the manifest's lines, is what finds a file that both the
  // manifest and the archive lack.
  for (const std::string& name : book_file_names()) {
    const auto entry = listed.find(name);
    const auto member = members.find(name);
    if (entry == listed.end() || member == members.end()) {
      *error = path + ": " + name + " is not in the backup";
      return false;
    }
    // The sizes are compared as text, so the manifest must hold plain digits as to_string writes
    // them. Testing the size first gives a clearer message than a wrong checksum would.
    if (entry->second.first != std::to_string(member->second.size())) {
      *error = path + ": " + name + " is " + std::to_string(member->second.size()) +
               " bytes, the manifest says " + entry->second.first;
      return false;
    }
    if (entry->second.second != sha256_hex(member->second)) {
      *error = path + ": " + name + " does not match its checksum in the manifest";
      return false;
    }
    books->push_back({name, member->second});
  }
  return true;
}

}  // namespace

int books_backup_command(const std::vector<std::string>& words, std::ostream& out,
                         std::ostream& err) {
  books_arguments args;
  std::string error;
  if (!books_parse_arguments(words, {{}, {"-o"}}, 1, 1, &args, &error)) {
    err << "books backup: " << error << "\n" << kBackupHelp;
    return 2;
  }
  const std::string& dir = args.plain[0];
  const std::string name = "books-" + local_stamp("%Y%m%d-%H%M%S") + ".tar.gz";
  // Made absolute before the books' folder is entered, so that a relative -o refers to the folder
  // the command was started in.
  std::filesystem::path target =
      std::filesystem::absolute(args.has("-o") ? args.value("-o") : ".").lexically_normal();
  std::error_code ec;
  // Without -o the target is the current folder, so the dated name is added. With -o a path that
  // is not an existing folder is taken as the archive's own name.
  if (std::filesystem::is_directory(target, ec)) target /= name;

  std::vector<book_copy> members;
  {
    // Declared before the engine, so the engine is torn down first, while the books' folder is
    // still the current one.
    WorkingDirectory here;
    if (!here.enter_folder(dir, &error)) {
      err << "books backup: " << error << "\n";
      return 1;
    }
    EngineSession engine;
    std::vector<book_copy> books;
    if (!engine.ok || !copy_books_locked(&books, &error)) {
      err << "books backup: " << dir << ": " << (engine.ok ? error : "the data engine did not start")
          << "\n";
      return 1;
    }
    // The folder has been entered by now, so the manifest records its full path even when DIR was
    // given as ".".
    const std::string manifest =
        manifest_of(books, local_stamp("%Y-%m-%d %H:%M:%S"), std::filesystem::current_path().string());
    members.push_back({kBackupManifest, manifest});
    for (book_copy& book : books) members.push_back(std::move(book));
  }
  OutputFile file;
  // The order matters: the archive goes to the temporary path, and the commit is reached only
  // after write_archive has closed it without error.
  if (!file.open(target.string(), &error) ||
      !write_archive(file.temporary_path(), members, &error) || !file.commit(&error)) {
    err << "books backup: " << error << "\n";
    return 1;
  }
  // One is taken off for the manifest, which is also a member.
  out << target.string() << ": " << members.size() - 1 << " book files\n";
  return 0;
}

int books_restore_command(const std::vector<std::string>& words, std::ostream& out,
                          std::ostream& err) {
  books_arguments args;
  std::string error;
  if (!books_parse_arguments(words, {{"--force"}, {}}, 2, 2, &args, &error)) {
    err << "books restore: " << error << "\n" << kRestoreHelp;
    return 2;
  }
  const std::string& path = args.plain[0];
  const std::filesystem::path dir = args.plain[1];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    err << "books restore: " << path << ": no such file\n";
    return 1;
  }
  std::map<std::string, std::string> members;
  std::vector<book_copy> books;
  // Everything is checked in memory first, so up to this point a refusal leaves the target folder
  // untouched.
  if (!read_archive(path, &members, &error) || !verify_members(members, path, &books, &error)) {
    err << "books restore: " << error << "; nothing was written\n";
    return 1;
  }
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
    err << "books restore: " << dir.string() << ": not a folder\n";
    return 1;
  }
  std::filesystem::create_directories(dir, ec);
  // The error code is tested, not the return value, which is also false when the folder was
  // already there.
  if (ec) {
    err << "books restore: " << dir.string() << ": cannot make the folder: " << ec.message() << "\n";
    return 1;
  }
  const std::map<std::string, std::string> present = book_files_in(dir);
  if (!present.empty() && !args.has("--force")) {
    err << "books restore: " << dir.string() << " already holds books (" << present.begin()->second
        << " ...); give --force to replace them\n";
    return 1;
  }
  // Held until the new files are in place: no program may have the old
  // books open while they are replaced.
  std::vector<engine::FileLock> locks;
  for (const auto& [canonical, on_disk] : present) {
    engine::FileLock lock;
    // The lock is taken on the name as found on disk, which may differ in case from the canonical
    // one.
    if (lock.acquire((dir / on_disk).string()) != engine::FileLock::Result::locked) {
      err << "books restore: " << (dir / on_disk).string()
          << " is in use by another program; nothing was written\n";
      return 1;
    }
    locks.push_back(std::move(lock));
  }
  // All the files are written before the first is committed, so a lack of space shows while the
  // old books are still in place. They are held by pointer, so the objects stay put when the
  // vector grows.
  std::vector<std::unique_ptr<OutputFile>> files;
  for (const book_copy& book : books) {
    files.push_back(std::make_unique<OutputFile>());
    if (!files.back()->open((dir / book.name).string(), &error) ||
        !files.back()->write(book.bytes, &error)) {
      err << "books restore: " << error << "; nothing was written\n";
      return 1;
    }
  }
  // From the first commit on the folder changes, so a failure here no longer reports that nothing
  // was written.
  for (auto& file : files) {
    if (!file->commit(&error)) {
      err << "books restore: " << error << "\n";
      return 1;
    }
  }
  for (const auto& [canonical, on_disk] : present) {
    // Where file names differ by case, an old "plaxon3.dbf" would stay beside the new
    // "PLAXON3.DBF", and a search that ignores case could find the old one.
    if (on_disk != canonical) std::filesystem::remove(dir / on_disk, ec);
  }
  // The locks must go before the check, which opens the same books through the engine.
  locks.clear();

  // books_check works on the current folder, so the restored one has to be entered first.
  WorkingDirectory here;
  if (!here.enter(dir, &ec)) {
    err << "books restore: " << dir.string() << ": cannot enter: " << ec.message() << "\n";
    return 1;
  }
  EngineSession engine;
  const books_check_result checked = books_check();
  // Faults change the exit status, but the restored files stay in place.
  if (!checked.faults.empty()) {
    for (const books_fault& fault : checked.faults) err << fault.file << ": " << fault.what << "\n";
    err << "books restore: the restored books have faults\n";
    return 1;
  }
  out << dir.string() << ": " << books.size() << " book files restored; books sound: "
      << checked.records << " records\n";
  return 0;
}

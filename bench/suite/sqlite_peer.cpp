/*
 * Copies the postings from the engine into a fresh sqlite3 database and answers the suite's sums
 * from it with GROUP BY queries. The constructor does the whole load: table, rows in one
 * transaction, then indexes and statistics. Failures gather in error_, where the first message
 * stays, so a caller tests ok() once after construction. Results use the slot layout of
 * empty_sums, which makes them comparable with the engine's.
 */
#include "bench/suite/sqlite_peer.h"

#include <sqlite3.h>

#include <filesystem>

#include "bench/suite/in_folder.h"
#include "engine/d4.h"

namespace suite {

sqlite3* open_scratch_database(const std::string& path, std::string* error) {
  // Tables left from an earlier run would make the CREATE TABLE statements fail.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // sqlite3_open can hand back a handle even when it fails, and that handle has to be closed;
    // closing a null one does nothing.
    sqlite3_close(db);
    *error = "cannot open " + path;
    return nullptr;
  }
  if (!sqlite_exec(db, "PRAGMA journal_mode=OFF", error) || !sqlite_exec(db, "PRAGMA synchronous=OFF", error)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

bool sqlite_exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // The first error is kept because later ones often only follow from it. The message is copied
  // before sqlite3_free releases it.
  if (error->empty()) *error = std::string(sql) + ": " + (message ? message : "failed");
  sqlite3_free(message);
  return false;
}

SqlitePeer::SqlitePeer(const std::string& books, const std::string& path) {
  db_ = open_scratch_database(path, &error_);
  if (!db_) return;
  exec("CREATE TABLE postings(acc INTEGER, nl INTEGER, vat INTEGER, period INTEGER,"
       " netr REAL, vatr REAL, netp REAL, vatp REAL)");
  // One transaction holds all the inserts; without it each row would be a transaction of its own,
  // which is far slower.
  exec("BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db_, "INSERT INTO postings VALUES(?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  {
    InFolder here(books);
    if (d4open_table("PLAXON3") < 0) {
      // The load carries on with an empty table; ok() turns false through error_, not through db_.
      error_ = "cannot open PLAXON3";
    } else {
      const int f[] = {f4ref("ACC_NO"), f4ref("NL_NO"), f4ref("VAT_CODE"), f4ref("PERIOD"),
                       f4ref("NETRECD"), f4ref("VATRECD"), f4ref("NETPAID"), f4ref("VATPAID")};
      for (int r = d4first_record(); r == r4success && !d4at_end(); r = d4step(1)) {
        if (d4is_deleted()) continue;
        // SQLite numbers parameters from 1, so f[0] goes to the first one.
        for (int i = 0; i < 4; ++i) sqlite3_bind_int64(insert, i + 1, f4as_int(f[i]));
        for (int i = 4; i < 8; ++i) sqlite3_bind_double(insert, i + 1, f4as_double(f[i]));
        sqlite3_step(insert);
        // A statement has to be reset before new values can be bound for the next row.
        sqlite3_reset(insert);
      }
      d4close_table();
    }
  }
  sqlite3_finalize(insert);
  exec("COMMIT");
  // The indexes come after the rows, so each is built in one go instead of being updated at every
  // insert.
  exec("CREATE INDEX by_account ON postings(acc, netr, vatr, netp, vatp)");
  exec("CREATE INDEX by_nominal ON postings(nl, netr, netp)");
  exec("CREATE INDEX by_vat_period ON postings(vat, period, netr, vatr, netp, vatp)");
  exec("ANALYZE");
  exec("PRAGMA mmap_size=4294967296");
}

SqlitePeer::~SqlitePeer() {
  if (db_) sqlite3_close(db_);
}

bool SqlitePeer::exec(const char* sql) { return sqlite_exec(db_, sql, &error_); }

Sums SqlitePeer::sums(SumKind kind) {
  Sums sums = empty_sums(kind);
  const char* sql = nullptr;
  switch (kind) {
    case SumKind::account: sql = "SELECT acc, SUM(netr + vatr - netp - vatp) FROM postings GROUP BY acc"; break;
    case SumKind::nominal: sql = "SELECT nl, SUM(netr - netp) FROM postings GROUP BY nl"; break;
    case SumKind::vat_period:
      sql = "SELECT vat * 100 + period, SUM(netr), SUM(vatr), SUM(netp), SUM(vatp) FROM postings"
            " GROUP BY vat, period";
      break;
  }
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &query, nullptr) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db_);
    return sums;
  }
  const int amounts = sqlite3_column_count(query) - 1;
  // One amount gives 1000 groups, four give 4000 / 4 = 1000, the engine's layout.
  const size_t groups = sums.size() / size_t(amounts);
  while (sqlite3_step(query) == SQLITE_ROW) {
    const sqlite3_int64 group = sqlite3_column_int64(query, 0);
    const size_t at = group >= 0 && size_t(group) < groups ? size_t(group) : 0;
    // Added, not assigned, because several out-of-range groups may fold into group 0.
    for (int j = 0; j < amounts; ++j) sums[at * size_t(amounts) + size_t(j)] += sqlite3_column_double(query, j + 1);
  }
  sqlite3_finalize(query);
  return sums;
}

}  // namespace suite

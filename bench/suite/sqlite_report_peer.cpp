/*
 * Copies the postings and names tables record by record into a scratch sqlite3 database, then
 * indexes them so that reports can be queried from it. The constructor does all the loading, in a
 * fixed order: create tables, copy rows within one transaction, commit, build indexes, gather
 * statistics. It also keeps five owner strings, which write_report hands on with the connection
 * for each report. Failures are left as text in error_.
 */
#include "bench/suite/sqlite_report_peer.h"

#include <sqlite3.h>

#include "bench/suite/in_folder.h"
#include "bench/suite/sqlite_peer.h"
#include "bench/suite/sqlite_report_lines.h"
#include "engine/d4.h"

namespace suite {

SqliteReportPeer::SqliteReportPeer(const std::string& books, const std::string& path) {
  db_ = open_scratch_database(path, &error_);
  if (!db_) return;
  exec("CREATE TABLE postings(id INTEGER PRIMARY KEY, ref TEXT, acc INTEGER, date TEXT, period INTEGER,"
       " details TEXT, vat INTEGER, netr REAL, vatr REAL, netp REAL, vatp REAL, nl INTEGER, rec INTEGER)");
  exec("CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT, add1 TEXT, add2 TEXT, add3 TEXT, add4 TEXT,"
       " account INTEGER, nominal INTEGER)");
  exec("BEGIN");
  {
    // Lives to the end of this block, so the tables below are all opened by bare name while it is
    // in force.
    InFolder here(books);
    // Each table's fields in the order of its columns after the first (the
    // record number).
    const struct {
      const char* table;
      const char* insert;
      std::vector<const char*> fields;
      // Runs parallel to fields: kinds[i] picks the bind call for fields[i], so the two lists must
      // stay the same length and order.
      std::vector<char> kinds;  // t text, i integer, r real
    } copies[] = {
        {"PLAXON3", "INSERT INTO postings VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
         {"CASHREF2", "ACC_NO", "DATE", "PERIOD", "DETAILS", "VAT_CODE", "NETRECD", "VATRECD", "NETPAID", "VATPAID",
          "NL_NO", "BANK_REC"},
         {'t', 'i', 't', 'i', 't', 'i', 'r', 'r', 'r', 'r', 'i', 'i'}},
        {"NAMES2", "INSERT INTO names VALUES(?,?,?,?,?,?,?,?)",
         {"ALLNAMES", "NADD1", "NADD2", "NADD3", "NADD4", "ACCOUNT", "NOMINAL_NO"},
         {'t', 't', 't', 't', 't', 'i', 'i'}},
    };
    for (const auto& copy : copies) {
      sqlite3_stmt* insert = nullptr;
      if (d4open_table(copy.table) < 0 ||
          sqlite3_prepare_v2(db_, copy.insert, -1, &insert, nullptr) != SQLITE_OK) {
        error_ = std::string("cannot copy ") + copy.table;
        sqlite3_finalize(insert);
        break;
      }
      std::vector<int> fields;
      // Looked up once per table, after it is opened and before the walk, rather than for every
      // record.
      for (const char* name : copy.fields) fields.push_back(f4ref(name));
      for (int r = d4first_record(); r == r4success && !d4at_end(); r = d4step(1)) {
        if (d4is_deleted()) continue;
        // The record number becomes the rowid, so skipped deleted records leave gaps in id.
        sqlite3_bind_int64(insert, 1, d4record_number());
        for (size_t i = 0; i < fields.size(); ++i) {
          // Parameters count from 1 and the first is the record number, so field 0 goes to 2 and
          // BANK_REC, field 11, to 13.
          const int column = int(i) + 2;
          switch (copy.kinds[i]) {
            // SQLITE_TRANSIENT makes sqlite3 take its own copy, so the text need not outlive this
            // call.
            case 't': sqlite3_bind_text(insert, column, f4as_text(fields[i]), -1, SQLITE_TRANSIENT); break;
            case 'i': sqlite3_bind_int64(insert, column, f4as_int(fields[i])); break;
            default: sqlite3_bind_double(insert, column, f4as_double(fields[i])); break;
          }
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
      d4close_table();
    }
    if (d4open_table("OPTION2") >= 0) {
      if (d4first_record() == r4success && !d4at_end()) {
        for (const char* field : {"YOURN", "ADD1", "ADD2", "ADD3", "ADD4"}) owner_.emplace_back(f4as_text(f4ref(field)));
      }
      d4close_table();
    }
    // Pads with empty strings when OPTION2 gives no record, so owner_ always has five entries.
    owner_.resize(5);
  }
  exec("COMMIT");
  // The orders the reports walk in, and covering indexes for the summaries.
  exec("CREATE INDEX by_reference ON postings(ref)");
  // Equal accounts come in id order here, whereas account_sums below sorts them by period first.
  exec("CREATE INDEX by_account ON postings(acc)");
  exec("CREATE INDEX by_nominal ON postings(nl)");
  exec("CREATE INDEX by_vat ON postings(vat)");
  exec("CREATE INDEX account_sums ON postings(acc, period, rec, netr, vatr, netp, vatp)");
  exec("CREATE INDEX nominal_sums ON postings(nl, period, netr, netp, vatr, vatp)");
  exec("CREATE INDEX vat_sums ON postings(vat, period, acc, rec, netr, vatr, netp, vatp)");
  exec("CREATE INDEX names_by_name ON names(name)");
  exec("CREATE INDEX names_by_account ON names(account)");
  exec("CREATE INDEX names_by_nominal ON names(nominal)");
  // Must follow the indexes, as it gathers the statistics the query planner uses to choose among
  // them.
  exec("ANALYZE");
  exec("PRAGMA mmap_size=4294967296");
}

SqliteReportPeer::~SqliteReportPeer() {
  if (db_) sqlite3_close(db_);
}

bool SqliteReportPeer::exec(const char* sql) { return sqlite_exec(db_, sql, &error_); }

long SqliteReportPeer::write_report(Report report, const std::string& path) {
  const long lines = sqlite_report_lines(db_, report, owner_, path);
  if (lines < 0) error_ = "cannot write " + path + ": " + sqlite3_errmsg(db_);
  return lines;
}

}  // namespace suite

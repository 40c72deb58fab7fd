// A group of appends that go into a table together or not at all.
//
// A dialogue that posts several records for one transaction opens a group on
// the selected table, appends its records as usual (each written through and
// in every open index at once, as d4add_record always does), and then either
// commits the group, keeping them, or abandons it: the table is cut back to
// the record count it had when the group began, and the group's entries are
// taken out of every open index of the table, so that the table and its
// indexes are as sound as before (an index whose entries cannot be taken out
// one by one, a damaged one, is rebuilt from the table instead).
//
// REQUIRES: between begin and commit or abandon, the table is only appended
// to (records changed in place or removed by a pack are not undone). Groups do
// not nest: a begin while a group is open on the table joins that group. A
// group still open when its table closes keeps its records.
//
// Until the commit the record count on disk stays at its value before the
// group, and the header's group flag is set: a program stopped midway leaves
// the group's records uncounted, and the next open under the lock cuts them
// away (docs/dbf.md).
#pragma once

// Opens a group on the selected table. 0; r4error when none is selected, or
// when the group's flag could not be written (the group is open all the same).
int d4group_begin();
// Ends the selected table's group, keeping its records. 0 (also without a group).
int d4group_commit();
// Ends the selected table's group, taking its records back out of the table
// and its indexes; the table then stands past its last record with a blank
// buffer. 0 (also without a group), or r4error after a reported failure.
int d4group_abandon();

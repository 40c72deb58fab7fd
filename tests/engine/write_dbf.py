#!/usr/bin/python3
# Writes PY.DBF in the current folder with python3-dbf: two records, the
# second marked deleted.
import datetime
import dbf

table = dbf.Table("PY.DBF", "REF C(6); ACC N(3,0); WHEN D; NET N(8,2); PAID L", dbf_type="db3")
table.open(dbf.READ_WRITE)
table.append(("A1", 100, datetime.date(2024, 1, 2), 12.5, True))
table.append(("B2", 7, None, -3.25, False))
dbf.delete(table[1])
table.close()

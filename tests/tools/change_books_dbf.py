#!/usr/bin/python3
"""Changes a set of books the way another dBASE program would, without
touching the indexes: appends one posting to PLAXON3 and marks record
DELETED for deletion.

usage: change_books_dbf.py DIR DELETED
"""
import datetime
import os
import sys

import dbf

if len(sys.argv) != 3:
    sys.exit("usage: change_books_dbf.py DIR DELETED")
os.chdir(sys.argv[1])
deleted = int(sys.argv[2])
table = dbf.Table("PLAXON3.DBF")
table.open(dbf.READ_WRITE)
table.append({
    "cashref2": "PY0001", "acc_no": 333, "date": datetime.date(2026, 9, 30), "period": 6,
    "details": "From python", "vat_code": 5, "netrecd": 200.0, "vatrecd": 35.0,
    "netpaid": 0.0, "vatpaid": 0.0, "nl_no": 1, "bank_rec": 0,
})
dbf.delete(table[deleted - 1])
table.close()

#!/usr/bin/python3
# Prints every record of a table as python3-dbf reads it, one line each:
# deletion mark, then the fields separated by "|" (trailing blanks removed,
# numbers as they compare, dates as CCYYMMDD, logicals as T/F).
import sys
import dbf

table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
for record in table:
    out = ["*" if dbf.is_deleted(record) else " "]
    for value in record:
        if value is None:
            out.append("")
        elif isinstance(value, bool):
            out.append("T" if value else "F")
        elif hasattr(value, "strftime"):
            out.append(value.strftime("%Y%m%d"))
        elif isinstance(value, (int, float)):
            out.append("%.2f" % value)
        else:
            out.append(str(value).rstrip())
    print("|".join(out))
table.close()

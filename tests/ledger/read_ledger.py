#!/usr/bin/python3
"""Prints every record of PLAXON3.DBF in the current directory, one line each,
read with the dbf module (not with our engine): the fields joined by "|",
dates as CCYYMMDD, amounts with two decimals, blank fields as "-", and a
final "*" for a record marked for deletion."""
import sys

import dbf


def shown(value):
    if value is None:
        return "-"
    if hasattr(value, "strftime"):
        return value.strftime("%Y%m%d")
    if isinstance(value, float):
        return "%.2f" % value
    return str(value).rstrip()


def main():
    table = dbf.Table("PLAXON3.DBF")
    table.open(mode=dbf.READ_ONLY)
    try:
        for record in table:
            line = "|".join(shown(record[f]) for f in table.field_names)
            print(line + ("|*" if dbf.is_deleted(record) else ""))
    finally:
        table.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Reads a set of books with the dbf module, independently of the engine
that wrote them: the three tables' layouts and every record. Prints one
summary line per table; exits 1 on a fault.

usage: read_books_dbf.py DIR
"""
import os
import sys

import dbf

LAYOUTS = {
    "OPTION2": "OPTION N(1,0); YOURN C(15); ADD1 C(20); ADD2 C(20); ADD3 C(20); ADD4 C(20); "
               "FROM_ACC N(3,0); TO_ACC N(3,0); FROM_PER N(2,0); TO_PER N(2,0); PAGE N(2,0); "
               "PRADD N(1,0); PAUSE N(1,0); REPTYPE N(1,0); VAT1 N(5,2); VAT2 N(5,2); "
               "VAT3 N(5,2); VAT4 N(5,2); VAT5 N(5,2); VAT6 N(5,2); VAT7 N(5,2); VAT8 N(5,2); "
               "VAT9 N(5,2); VATNO C(20)",
    "PLAXON3": "CASHREF2 C(6); ACC_NO N(3,0); DATE D; PERIOD N(2,0); DETAILS C(15); "
               "VAT_CODE N(1,0); NETRECD N(8,2); VATRECD N(8,2); NETPAID N(8,2); "
               "VATPAID N(8,2); NL_NO N(3,0); BANK_REC N(2,0)",
    "NAMES2": "ALLNAMES C(15); NADD1 C(20); NADD2 C(20); NADD3 C(20); NADD4 C(20); "
              "ACCOUNT N(3,0); NOMINAL_NO N(3,0)",
}


def layout(table):
    parts = []
    for name in table.field_names:
        info = table.field_info(name)
        kind = chr(info.field_type) if isinstance(info.field_type, int) else str(info.field_type)
        kind = kind[-1] if kind.startswith("FieldType.") else kind
        if kind == "D":
            parts.append("%s D" % name.upper())
        elif kind == "N":
            parts.append("%s N(%d,%d)" % (name.upper(), info.length, info.decimal))
        else:
            parts.append("%s %s(%d)" % (name.upper(), kind, info.length))
    return "; ".join(parts)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: read_books_dbf.py DIR")
    os.chdir(sys.argv[1])
    faults = 0
    for name in ("OPTION2", "PLAXON3", "NAMES2"):
        table = dbf.Table(name + ".DBF")
        table.open(dbf.READ_ONLY)
        got = layout(table)
        if got != LAYOUTS[name]:
            print("%s.DBF: layout %s" % (name, got), file=sys.stderr)
            faults += 1
        extra = ""
        count = 0
        deleted = 0
        pence = 0
        for record in table:
            count += 1
            if dbf.is_deleted(record):
                deleted += 1
            if name == "PLAXON3":
                amounts = [record[f] or 0 for f in ("netrecd", "vatrecd", "netpaid", "vatpaid")]
                pence += round(amounts[0] * 100) + round(amounts[1] * 100) \
                    - round(amounts[2] * 100) - round(amounts[3] * 100)
            if name == "OPTION2" and record.option == 1:
                extra = " yourn %s vat5 %.2f" % (record.yourn.strip(), record.vat5)
        if name == "PLAXON3":
            extra = " balance %.2f" % (pence / 100.0)
        print("%s.DBF records %d deleted %d%s" % (name, count, deleted, extra))
        table.close()
    sys.exit(1 if faults else 0)


main()

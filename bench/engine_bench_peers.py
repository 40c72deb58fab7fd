#!/usr/bin/python3
"""The python3-dbf peer of engine_bench: appends the postings of POSTINGS
(one a line, fields split by |) to a new ledger table in DIR, with no index,
then reads them back summing the balance. Prints "name value" lines.

usage: engine_bench_peers.py POSTINGS DIR
"""
import datetime
import os
import sys
import time

import dbf

LAYOUT = ("CASHREF2 C(6); ACC_NO N(3,0); DATE D; PERIOD N(2,0); DETAILS C(15); "
          "VAT_CODE N(1,0); NETRECD N(8,2); VATRECD N(8,2); NETPAID N(8,2); "
          "VATPAID N(8,2); NL_NO N(3,0); BANK_REC N(2,0)")


def main():
    postings_file, directory = sys.argv[1], sys.argv[2]
    rows = []
    with open(postings_file) as lines:
        for line in lines:
            f = line.rstrip("\n").split("|")
            rows.append((f[0], int(f[1]),
                         datetime.date(int(f[2][:4]), int(f[2][4:6]), int(f[2][6:])),
                         int(f[3]), f[4], int(f[5]), float(f[6]), float(f[7]), float(f[8]),
                         float(f[9]), int(f[10]), int(f[11])))
    path = os.path.join(directory, "PLAXON3.DBF")
    if os.path.exists(path):
        os.remove(path)
    start = time.perf_counter()
    table = dbf.Table(path, LAYOUT, dbf_type="db3")
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    table.close()
    appended = time.perf_counter() - start

    start = time.perf_counter()
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    balance = 0.0
    count = 0
    for record in table:
        balance += record.netrecd + record.vatrecd - record.netpaid - record.vatpaid
        count += 1
    table.close()
    read = time.perf_counter() - start
    print("append_seconds %.6f" % appended)
    print("read_seconds %.6f" % read)
    print("read_records %d" % count)
    print("read_balance %.2f" % balance)


main()

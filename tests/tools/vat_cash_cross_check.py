#!/usr/bin/python3
"""books vat-return --cash against the real extrarep program's VAT Summary by
receipts & payments, printed to PRINTER.PRN.

usage: vat_cash_cross_check.py EXTRAREP BOOKS_TOOL BOOKS_DIR A-B [A-B ...]

For each period range: sets FROM_PER and TO_PER, report type 1 (printer)
and no pauses in the options record with the dbf module, runs item 5 of
extrarep's menu from a key file, DOS style, reads the boxes off the printed
group lines and compares them with books vat-return --cash --json.

A figure too wide for its column prints as stars. A box is then read from
the other columns of the same lines where those fit (net VAT as VAT received
less VAT paid, and the other way round); a box that cannot be read is not
compared and is named on the standard output. Prints each disagreement and
exits 1 if there is any, or if no box at all could be compared.

Then the items the cash basis leaves out: item 4, the VAT analysis, lists
every sales and purchase ledger item not yet settled. Over periods 1 to 12
the VAT boxes by invoice must be those on the cash basis plus the VAT of
those outstanding items (for books whose periods and settlements all lie
in 0 to 12).
"""
import json
import os
import subprocess
import sys
from decimal import Decimal

import dbf

faults = []
unreadable = []


def set_periods(books, first, last):
    table = dbf.Table(os.path.join(books, "OPTION2.DBF"))
    table.open(dbf.READ_WRITE)
    for r in table:
        with r:
            r.reptype, r.page, r.pause = 1, 60, 0
            r.from_per, r.to_per = first, last
    table.close()


def print_report(extrarep, books, item):
    """The item, X to leave the settings as they are, a key for the end of
    the report, then Q and Enter to quit the menu."""
    spool = os.path.join(books, "PRINTER.PRN")
    if os.path.exists(spool):
        os.remove(spool)
    keys = os.path.join(books, "keys")
    with open(keys, "wb") as f:
        f.write(item + b"\rX Q\r")
    with open(keys, "rb") as k:
        run = subprocess.run([extrarep], cwd=books, stdin=k, stdout=subprocess.DEVNULL,
                             timeout=600)
    if run.returncode != 0:
        faults.append("extrarep ended with status %d" % run.returncode)
    with open(spool, "rb") as f:
        return f.read().decode("cp437").replace("\x0c", "").split("\r\n")


def field(line, column, width):
    """The figure in a column, or None when it overflowed into stars."""
    text = line[column:column + width].strip()
    if "*" in text:
        return None
    return Decimal(text) if text else Decimal(0)


def difference(a, b):
    return None if a is None or b is None else a - b


def printed_codes(lines):
    """Each VAT code's line: VAT received at column 3 (9 wide), net received
    at 12 (10), VAT paid at 22 (9), net paid at 31 (10), net VAT at 42 (9)
    and net cash at 52 (10). Per code: (net VAT, net cash), each None when
    neither its own column nor the two it is made of can be read."""
    rule = next(i for i, l in enumerate(lines) if l.startswith(" -  -------- ---------"))
    codes = {}
    for line in lines[rule + 1:]:
        if line.startswith("    --------"):
            break
        if len(line) < 3 or not line[1].isdigit() or line[2] != " ":
            faults.append("a line of the summary that is no code's: %r" % line)
            continue
        vat = field(line, 42, 9)
        cash = field(line, 52, 10)
        if vat is None:
            vat = difference(field(line, 3, 9), field(line, 22, 9))
        if cash is None:
            cash = difference(field(line, 12, 10), field(line, 31, 10))
        if int(line[1]) in codes:
            faults.append("code %s has two lines in the summary" % line[1])
        codes[int(line[1])] = (vat, cash)
    return codes


def summed(codes, low, high, which, sign):
    total = Decimal(0)
    for code, figures in codes.items():
        if low <= code <= high:
            if figures[which] is None:
                return None
            total += sign * figures[which]
    return total


def whole_pounds(amount):
    return None if amount is None else Decimal(int(amount))


def vat_boxes(books_tool, books, first, last, *basis):
    body = subprocess.run([books_tool, "vat-return", books, "--periods", "%d-%d" % (first, last),
                           "--json", "--period-key", "26A1"] + list(basis), capture_output=True,
                          text=True, check=True).stdout
    return json.loads(body, parse_float=Decimal, parse_int=Decimal)


def check_outstanding(extrarep, books_tool, books):
    """The outstanding items' lines: the code at column 1, VAT received at
    column 40 (9 wide) and VAT paid at 59 (9 wide)."""
    set_periods(books, 1, 12)
    lines = print_report(extrarep, books, b"4")
    start = next(i for i, l in enumerate(lines) if l.startswith(" Outstanding Sales & Purchase"))
    sales = purchases = Decimal(0)
    for line in lines[start:]:
        if line.startswith(" Total outstanding items"):
            break
        if len(line) >= 79 and line[1].isdigit() and line[2] == " ":
            vat = field(line, 40, 9) - field(line, 59, 9)
            code = int(line[1])
            if 5 <= code <= 9:
                sales += vat
            elif 1 <= code <= 4:
                purchases -= vat
    cash = vat_boxes(books_tool, books, 1, 12, "--cash")
    invoice = vat_boxes(books_tool, books, 1, 12)
    expect = {"vatDueSales": cash["vatDueSales"] + sales,
              "vatReclaimedCurrPeriod": cash["vatReclaimedCurrPeriod"] + purchases}
    for key, value in expect.items():
        if invoice[key] != value:
            faults.append("periods 1-12: %s by invoice %s, on the cash basis with the outstanding "
                          "items %s" % (key, invoice[key], value))


def check_range(extrarep, books_tool, books, first, last):
    set_periods(books, first, last)
    codes = printed_codes(print_report(extrarep, books, b"5"))
    sales = summed(codes, 5, 9, 0, 1)
    purchases = summed(codes, 1, 4, 0, -1)
    want = {
        "vatDueSales": sales, "totalVatDue": sales, "vatReclaimedCurrPeriod": purchases,
        "netVatDue": None if sales is None or purchases is None else abs(sales - purchases),
        "totalValueSalesExVAT": whole_pounds(summed(codes, 5, 9, 1, 1)),
        "totalValuePurchasesExVAT": whole_pounds(summed(codes, 1, 4, 1, -1)),
    }
    got = vat_boxes(books_tool, books, first, last, "--cash")
    compared = 0
    for key, value in want.items():
        what = "periods %d-%d: %s" % (first, last, key)
        if value is None:
            unreadable.append(what)
        elif got[key] != value:
            faults.append("%s: books says %s, the summary %s" % (what, got[key], value))
        else:
            compared += 1
    return compared


def main(extrarep, books_tool, books, *ranges):
    compared = 0
    for text in ranges:
        first, last = (int(p) for p in text.split("-"))
        compared += check_range(extrarep, books_tool, books, first, last)
    check_outstanding(extrarep, books_tool, books)
    for fault in faults:
        print(fault)
    for what in unreadable:
        print("not compared, the summary's columns overflowed: " + what)
    print("%d boxes agree with the VAT Summary by receipts & payments" % compared)
    return 1 if faults or compared == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

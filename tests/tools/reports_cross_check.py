#!/usr/bin/python3
"""The books tool against the real reports of the ledger program, printed to
PRINTER.PRN: the VAT return against the VAT Summary (by invoice), the
journal (read by hledger) against the Trial Balance and the Account
Balances, and books pdf against the spool that they and a run of statements
made.

usage: reports_cross_check.py LEDGER BOOKS WORK_DIR

Makes demo books in WORK_DIR, sets the options with the dbf module (printer,
periods 2 to 5, 12 lines a page, so that every report runs over pages), runs the three reports one ledger session
each, noting where each report's output starts in the spool, and compares.
Prints each disagreement and exits 1 if there is any.
"""
import json
import os
import subprocess
import sys
from decimal import Decimal

import dbf

FROM_PER, TO_PER = 2, 5
faults = []


def expect(got, want, what):
    if got != want:
        faults.append("%s: %r, expected %r" % (what, got, want))


def amount(line, column, width):
    text = line[column:column + width].strip()
    return Decimal(text) if text else Decimal(0)


def set_options(books):
    table = dbf.Table(os.path.join(books, "OPTION2.DBF"))
    table.open(dbf.READ_WRITE)
    for r in table:
        with r:
            r.reptype, r.page, r.pause = 1, 12, 0
            r.from_per, r.to_per = FROM_PER, TO_PER
            r.from_acc, r.to_acc, r.pradd = 100, 499, 1  # statements of the customers
    table.close()


def run_report(ledger, books, item):
    with open(os.path.join(books, "keys"), "w") as f:
        f.write("R\r" + item + "\rXQ\rQ\r")
    with open(os.path.join(books, "keys")) as keys:
        subprocess.run([ledger], cwd=books, stdin=keys, stdout=subprocess.DEVNULL, check=True,
                       timeout=120)


def lines_of(spool):
    return spool.decode("cp437").replace("\x0c", "").split("\r\n")


def vat_summary_boxes(lines):
    """The boxes from the VAT Summary's lines: a code at column 1, its net
    VAT at 42 (9 wide) and net cash at 52 (10 wide)."""
    start = next(i for i, l in enumerate(lines) if "VAT Summary" in l)
    net_vat, net_cash = {}, {}
    for line in lines[start + 3:]:
        if line.startswith("Grand Totals") or line.startswith(" Grand Totals"):
            break
        if len(line) > 1 and line[1].isdigit() and line[2] == " ":
            code = int(line[1])
            net_vat[code] = amount(line, 42, 9)
            net_cash[code] = amount(line, 52, 10)
    sales = sum((v for c, v in net_vat.items() if 5 <= c <= 9), Decimal(0))
    purchases = -sum((v for c, v in net_vat.items() if 1 <= c <= 4), Decimal(0))
    return {
        "vatDueSales": sales, "totalVatDue": sales, "vatReclaimedCurrPeriod": purchases,
        "netVatDue": abs(sales - purchases),
        "totalValueSalesExVAT": Decimal(int(sum((v for c, v in net_cash.items() if c >= 5),
                                                Decimal(0)))),
        "totalValuePurchasesExVAT": Decimal(int(-sum((v for c, v in net_cash.items()
                                                      if 1 <= c <= 4), Decimal(0)))),
    }


def hledger_balances(journal):
    out = subprocess.run(["hledger", "-f", journal, "balance", "--flat", "-N"],
                         capture_output=True, text=True, check=True).stdout
    balances = {}
    for line in out.splitlines():
        figure, name = line.strip().split("  ", 1)
        balances[name.strip()] = Decimal(figure.replace("\u00a3", ""))
    return balances


def numbered(balances, prefixes):
    return {int(n.split(":")[1].split(" ")[0]): v for n, v in balances.items()
            if n.split(":")[0] in prefixes}


def check_trial_balance(lines, balances):
    start = next(i for i, l in enumerate(lines) if l.startswith(" TRIAL BALANCE"))
    nominals = numbered(balances, ("Nominal",))
    i = start + 4
    printed = {}
    while not lines[i].startswith(" VAT Totals"):
        line = lines[i]
        if line[1:4].strip():
            number = int(line[1:4])
            printed[number] = amount(line, 26, 10) - amount(line, 36, 10)
        i += 1
    expect(printed, {n: v for n, v in nominals.items() if v != 0}, "trial balance nominal lines")
    vat = lines[i]
    paid = sum((v for n, v in balances.items() if n.startswith("VAT:Paid:")), Decimal(0))
    received = -sum((v for n, v in balances.items() if n.startswith("VAT:Received:")), Decimal(0))
    expect((amount(vat, 26, 10), amount(vat, 36, 10)), (paid, received), "trial balance VAT Totals")
    accounts = numbered(balances, ("Cashbook", "Sales ledger", "Purchase ledger"))
    bands = {"Bank/Cash": sum((v for n, v in accounts.items() if 0 <= n <= 99), Decimal(0)),
             "Sales": sum((v for n, v in accounts.items() if 100 <= n <= 500), Decimal(0)),
             "Purchase": sum((v for n, v in accounts.items() if 501 <= n <= 1000), Decimal(0))}
    for line in lines[i:]:
        for band, total in bands.items():
            if line.startswith(" " + band + " A/cs"):
                expect(amount(line, 26, 10) - amount(line, 36, 10), total, band + " A/cs line")


def check_account_balances(lines, balances):
    start = next(i for i, l in enumerate(lines) if l.startswith(" Account Balances"))
    accounts = numbered(balances, ("Cashbook", "Sales ledger", "Purchase ledger"))
    printed = {}
    for line in lines[start:]:
        if line.startswith(" Grand Totals"):
            break
        if len(line) > 50 and line[1:4].strip().isdigit() and line[4] == " ":
            printed[int(line[1:4])] = amount(line, 50, 10)
    expect({n: v for n, v in printed.items() if v != 0}, {n: v for n, v in accounts.items()
                                                          if v != 0}, "account balances")


def pdf_pages(books_tool, spool_path, out, last):
    args = [books_tool, "pdf", spool_path, "-o", out] + (["--last"] if last else [])
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    info = subprocess.run(["pdfinfo", out], capture_output=True, text=True, check=True).stdout
    return int(next(l for l in info.splitlines() if l.startswith("Pages:")).split()[1])


def check_pdf_lines(pdf, spool):
    """Every printed line of every page comes back from pdftotext in its own
    columns: 80 or 121 columns of text and six of margin either side spread
    evenly across the page."""
    pages = spool.decode("cp437").split("\x0c")[:-1]
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", str(len(pages)), pdf],
                          capture_output=True, text=True, check=True).stdout
    sizes = [l.split("size:")[1].split()[0:3:2] for l in info.splitlines()
             if l.startswith("Page ") and "size:" in l]
    for number, (page, (width, height)) in enumerate(zip(pages, sizes), 1):
        columns = 121 if float(width) > float(height) else 80
        text = subprocess.run(["pdftotext", "-layout", "-fixed", "%.4f" % (float(width) / (columns + 12)),
                               "-f", str(number), "-l", str(number), pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        got = [l.rstrip() for l in text.replace("\x0c", "").splitlines() if l.strip()]
        printed = [l.rstrip() for l in page.split("\r\n") if l.strip()]
        margin = (len(got[0]) - len(got[0].lstrip())) - (len(printed[0]) - len(printed[0].lstrip()))
        expect(got, [" " * margin + l for l in printed], "the lines of page %d of the PDF" % number)


def main(ledger, books_tool, work):
    books = os.path.join(work, "books")
    subprocess.run([books_tool, "demo", books, "--postings", "2000"], check=True,
                   stdout=subprocess.DEVNULL)
    set_options(books)
    spool_path = os.path.join(books, "PRINTER.PRN")
    starts = []
    # VAT Summary, Trial Balance, Account Balances, and the customers'
    # statements, each on new pages
    for item in ("8", "T", "3", "1"):
        starts.append(os.path.getsize(spool_path) if os.path.exists(spool_path) else 0)
        run_report(ledger, books, item)
    with open(spool_path, "rb") as f:
        spool = f.read()
    lines = lines_of(spool)

    body = subprocess.run([books_tool, "vat-return", books, "--periods", "%d-%d" % (FROM_PER, TO_PER),
                           "--json", "--period-key", "26A1"], capture_output=True, text=True,
                          check=True).stdout
    got = json.loads(body, parse_float=Decimal, parse_int=Decimal)
    for key, want in vat_summary_boxes(lines).items():
        expect(got[key], want, "VAT return %s against the VAT Summary" % key)

    journal = os.path.join(work, "books.journal")
    subprocess.run([books_tool, "journal", books, "-o", journal], check=True)
    balances = hledger_balances(journal)
    check_trial_balance(lines, balances)
    check_account_balances(lines, balances)

    expect(pdf_pages(books_tool, spool_path, os.path.join(work, "all.pdf"), False),
           spool.count(b"\x0c"), "pages of the whole spool")
    expect(pdf_pages(books_tool, spool_path, os.path.join(work, "last.pdf"), True),
           spool[starts[-1]:].count(b"\x0c"), "pages of the last report")
    text = subprocess.run(["pdftotext", "-layout", os.path.join(work, "last.pdf"), "-"],
                          capture_output=True, text=True, check=True).stdout
    statements = spool[starts[-1]:].decode("cp437")
    expect((text.count("Statement of Account"), "Account Balances" in text, text.startswith("\x0c")),
           (statements.count("Statement of Account"), False, False),
           "the last report is the run of statements, all of it")
    check_pdf_lines(os.path.join(work, "all.pdf"), spool)

    for fault in faults:
        print(fault)
    if not faults:
        print("the VAT return, the journal and the PDF agree with the printed reports "
              "(%d bytes of spool, %d pages)" % (len(spool), spool.count(b"\x0c")))
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

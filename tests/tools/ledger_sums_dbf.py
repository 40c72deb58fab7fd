#!/usr/bin/python3
"""Sums a set of books with the dbf module, independently of the engine, and
holds them against what another program made of the same books.

usage: ledger_sums_dbf.py vat DIR FROM TO invoice|cash RETURN_JSON
         the VAT summary's sums by code for the periods, and the nine boxes
         of the VAT return drawn from them, against the body that
         `books vat-return --json` printed (a file)
       ledger_sums_dbf.py journal DIR JOURNAL
         the trial balance's figures and every account's balance, against
         what `hledger balance` and `ledger balance` give for the journal

Prints each disagreement and exits 1 if there is any; prints a summary line
and exits 0 when everything agrees to the penny.
"""
import json
import subprocess
import sys
from decimal import Decimal

import dbf

PENNY = Decimal("0.01")


def amount(value):
    return Decimal(str(value or 0)).quantize(PENNY)


def postings(folder):
    table = dbf.Table(folder + "/PLAXON3.DBF")
    table.open(dbf.READ_ONLY)
    try:
        for record in table:
            yield {
                "acc": int(record.acc_no or 0),
                "period": int(record.period or 0),
                "code": int(record.vat_code or 0),
                "nl": int(record.nl_no or 0),
                "rec": int(record.bank_rec or 0),
                "nr": amount(record.netrecd),
                "vr": amount(record.vatrecd),
                "np": amount(record.netpaid),
                "vp": amount(record.vatpaid),
            }
    finally:
        table.close()


def vat_check(folder, first, last, basis, body_file):
    codes = {}
    for p in postings(folder):
        period = p["rec"] if basis == "cash" and p["acc"] >= 100 else p["period"]
        if not first <= period <= last:
            continue
        totals = codes.setdefault(p["code"], [Decimal(0)] * 4)
        for i, key in enumerate(("vr", "nr", "vp", "np")):
            totals[i] += p[key]
    # The summary's line per code: net VAT = VAT received - VAT paid, net cash
    # = net received - net paid. Sales codes 5-9 owe their net VAT; purchase
    # codes 1-4 reclaim the negative of theirs.
    net_vat = {c: t[0] - t[2] for c, t in codes.items()}
    net_cash = {c: t[1] - t[3] for c, t in codes.items()}
    box1 = sum((net_vat[c] for c in net_vat if 5 <= c <= 9), Decimal(0))
    box4 = -sum((net_vat[c] for c in net_vat if 1 <= c <= 4), Decimal(0))
    sales = sum((net_cash[c] for c in net_cash if 5 <= c <= 9), Decimal(0))
    purchases = -sum((net_cash[c] for c in net_cash if 1 <= c <= 4), Decimal(0))
    expected = {
        "vatDueSales": box1, "vatDueAcquisitions": Decimal(0), "totalVatDue": box1,
        "vatReclaimedCurrPeriod": box4, "netVatDue": abs(box1 - box4),
        "totalValueSalesExVAT": Decimal(int(sales)),
        "totalValuePurchasesExVAT": Decimal(int(purchases)),
        "totalValueGoodsSuppliedExVAT": Decimal(0), "totalAcquisitionsExVAT": Decimal(0),
    }
    with open(body_file) as f:
        body = json.load(f, parse_float=Decimal, parse_int=Decimal)
    wrong = 0
    for key, value in expected.items():
        if key not in body or Decimal(body[key]) != value:
            print("%s: the return says %s, the summary's sums give %s" % (key, body.get(key), value))
            wrong += 1
    for key in ("periodKey", "finalised"):
        if key not in body:
            print("%s is missing" % key)
            wrong += 1
    if set(body) - set(expected) - {"periodKey", "finalised"}:
        print("fields beyond the submission's: %s" % sorted(set(body) - set(expected)))
        wrong += 1
    if wrong:
        return 1
    print("nine boxes agree: box 1 %s, box 4 %s, box 6 %s, box 7 %s over %d codes"
          % (box1, box4, int(sales), int(purchases), len(codes)))
    return 0


def journal_expected(folder):
    accounts, nominals = {}, {}
    vat_paid = vat_received = Decimal(0)
    groups = {"bank": Decimal(0), "sales": Decimal(0), "purchases": Decimal(0)}
    for p in postings(folder):
        balance = p["nr"] + p["vr"] - p["np"] - p["vp"]
        accounts[p["acc"]] = accounts.get(p["acc"], Decimal(0)) + balance
        nominals[p["nl"]] = nominals.get(p["nl"], Decimal(0)) + p["np"] - p["nr"]
        vat_paid += p["vp"]
        vat_received += p["vr"]
        # The trial balance's groups: 0-99, 100-500, 501-1000.
        if 0 <= p["acc"] <= 99:
            groups["bank"] += balance
        elif 100 <= p["acc"] <= 500:
            groups["sales"] += balance
        elif 501 <= p["acc"] <= 1000:
            groups["purchases"] += balance
    return accounts, nominals, vat_paid, vat_received, groups


def read_balances(command):
    """Account name -> amount from a flat balance report without its total."""
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.splitlines():
        line = line.strip()
        if not line:
            continue
        figure, name = line.split("  ", 1)
        figure = figure.replace("\u00a3", "").replace(",", "").strip()
        result[name.strip()] = Decimal(figure)
    return result


def number_of(name):
    return int(name.split(":", 1)[1].split(" ", 1)[0])


def journal_check(folder, journal):
    accounts, nominals, vat_paid, vat_received, groups = journal_expected(folder)
    tools = {
        "hledger": ["hledger", "-f", journal, "balance", "--flat", "-N"],
        "ledger": ["ledger", "-f", journal, "balance", "--flat", "--no-total"],
    }
    wrong = 0
    for tool, command in tools.items():
        got = read_balances(command)
        got_accounts, got_nominals = {}, {}
        got_vat_paid = got_vat_received = Decimal(0)
        for name, figure in got.items():
            kind = name.split(":", 1)[0]
            if kind in ("Cashbook", "Sales ledger", "Purchase ledger"):
                got_accounts[number_of(name)] = figure
            elif kind == "Nominal":
                got_nominals[number_of(name)] = figure
            elif name.startswith("VAT:Paid:"):
                got_vat_paid += figure
            elif name.startswith("VAT:Received:"):
                got_vat_received -= figure
            else:
                print("%s: an account the journal should not have: %s" % (tool, name))
                wrong += 1
        # Both tools leave out what balances to nothing.
        for label, want, have in (("account", accounts, got_accounts),
                                  ("nominal", nominals, got_nominals)):
            for n in sorted(set(want) | set(have)):
                if want.get(n, Decimal(0)) != have.get(n, Decimal(0)):
                    print("%s: %s %d: %s, the books give %s"
                          % (tool, label, n, have.get(n), want.get(n)))
                    wrong += 1
        if (got_vat_paid, got_vat_received) != (vat_paid, vat_received):
            print("%s: VAT paid %s and received %s, the books give %s and %s"
                  % (tool, got_vat_paid, got_vat_received, vat_paid, vat_received))
            wrong += 1
        got_groups = {"bank": Decimal(0), "sales": Decimal(0), "purchases": Decimal(0)}
        for n, figure in got_accounts.items():
            if 0 <= n <= 99:
                got_groups["bank"] += figure
            elif 100 <= n <= 500:
                got_groups["sales"] += figure
            elif 501 <= n <= 1000:
                got_groups["purchases"] += figure
        if got_groups != groups:
            print("%s: trial balance groups %s, the books give %s" % (tool, got_groups, groups))
            wrong += 1
    if wrong:
        return 1
    print("hledger and ledger agree with the books: %d accounts, %d nominals, VAT %s / %s"
          % (len(accounts), len(nominals), vat_paid, vat_received))
    return 0


def main(argv):
    if len(argv) == 7 and argv[1] == "vat":
        return vat_check(argv[2], int(argv[3]), int(argv[4]), argv[5], argv[6])
    if len(argv) == 4 and argv[1] == "journal":
        return journal_check(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

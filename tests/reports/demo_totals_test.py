#!/usr/bin/python3
"""Totals of the ledger reports on large demo books, against sums worked out
from PLAXON3.DBF with the dbf module, independently of the engine.

Makes demo books, sets the options (REPTYPE 2: the console without stops),
runs each report from a key file with standard output redirected, and
compares the report's totals with the sums, to the penny:
the Trial Balance's totals, the Account Balances' grand totals, the Nominal
Ledger Summary's totals and the VAT Summary's lines and grand totals; and
the totals of the Selected Account Balances, the Nominal Ledger Analysis and
the VAT Analysis over the whole range.

An amount too wide for its area shows as "*" across the area, as the number
writers make it; such an amount counts as agreeing when the sum is indeed
too wide. Books are made in two sizes: one whose totals all fit, and the
large one, where the biggest totals no longer do.

    demo_totals_test.py LEDGER BOOKS POSTINGS...
"""

import collections
import os
import shutil
import subprocess
import sys
import tempfile

import dbf

FROM_PER, TO_PER = 2, 5  # the VAT Summary takes only these periods
# Amount areas of the totals lines, (column, width).
TWO = [(26, 10), (36, 10)]
THREE = [(30, 10), (40, 10), (50, 10)]


def in_width(p, width):
    """Pence as a report shows them in `width` characters: all "*" when the
    amount does not fit."""
    text = shown(p)
    return "*" * width if len(text) > width else text


def pence(value):
    return int(round(float(value or 0) * 100))


def shown(p):
    """Pence as the report shows them: 2 decimals, "0" before the point."""
    sign = "-" if p < 0 else ""
    return "%s%d.%02d" % (sign, abs(p) // 100, abs(p) % 100)


def read_postings(directory):
    table = dbf.Table(os.path.join(directory, "PLAXON3.DBF"))
    table.open(dbf.READ_ONLY)
    rows = []
    for r in table:
        if dbf.is_deleted(r):
            continue
        rows.append((int(r.acc_no or 0), int(r.nl_no or 0), int(r.vat_code or 0),
                     int(r.period or 0), pence(r.netrecd), pence(r.vatrecd),
                     pence(r.netpaid), pence(r.vatpaid)))
    table.close()
    return rows


def set_options(directory):
    table = dbf.Table(os.path.join(directory, "OPTION2.DBF"))
    table.open(dbf.READ_WRITE)
    for r in table:
        if int(r.option or 0) == 1:
            with r:
                r.reptype = 2
                r.from_per = FROM_PER
                r.to_per = TO_PER
                r.page = 23
                r.from_acc = 0
                r.to_acc = 999
    table.close()


def expected_sums(rows):
    """What each report's totals must be, as {report: {line label: [amounts]}}."""
    nominal = collections.defaultdict(lambda: [0, 0])  # net received, net paid
    account = collections.defaultdict(int)  # balance
    nr = vr = np_ = vp = 0
    bands = [0, 0, 0]
    grand_dr = grand_cr = 0
    vat = collections.defaultdict(lambda: [0, 0, 0, 0])
    for acc, nl, code, period, a, b, c, d in rows:
        nominal[nl][0] += a
        nominal[nl][1] += c
        if 0 <= acc <= 999:
            account[acc] += a + b - c - d
        nr, vr, np_, vp = nr + a, vr + b, np_ + c, vp + d
        if 0 <= acc <= 99:
            bands[0] += a + b - c - d
        elif 100 <= acc <= 500:
            bands[1] += a + b - c - d
        elif 501 <= acc <= 1000:
            bands[2] += a + b - c - d
        if acc <= 999:
            grand_dr += a + b
            grand_cr += c + d
        if FROM_PER <= period <= TO_PER:
            v = vat[code]
            v[0] += b
            v[1] += a
            v[2] += d
            v[3] += c
    debit = credit = 0
    for received, paid in nominal.values():
        if paid > received:
            debit += paid - received
        elif received > paid:
            credit += received - paid
    debit += vp
    credit += vr
    if bands[0] > 0:
        debit += bands[0]
    elif bands[0] < 0:
        credit -= bands[0]
    debit += bands[1]
    credit -= bands[2]
    selected = [sum(b for b in account.values() if b > 0),
                -sum(b for b in account.values() if b < 0)]
    vat_lines = {}
    tv = [0, 0, 0, 0]
    for code, v in sorted(vat.items()):
        vat_lines[code] = v + [v[0] - v[2], v[1] - v[3]]
        tv = [x + y for x, y in zip(tv, v)]
    return {
        "trial": [debit, credit],
        "balances": [grand_dr, grand_cr, grand_dr - grand_cr],
        "summary": {"Totals": [np_, nr, np_ - nr], "VAT Totals": [vp, vr],
                    "Grand Totals": [np_ + vp, nr + vr, np_ + vp - nr - vr]},
        "vat_lines": vat_lines,
        "vat_grand": tv + [tv[0] - tv[2], tv[1] - tv[3]],
        "selected": selected,
        "analysis": {"Totals": [np_, nr, np_ - nr], "VAT Totals": [vp, vr],
                     "Grand Totals": [np_ + vp, nr + vr, np_ + vp - nr - vr]},
    }


def run_report(ledger, directory, item):
    """The report of the reports-menu item `item` to standard output: the
    reports menu, the item, X to leave the settings screen, then back out
    of the reports menu and quit."""
    keys = "R\r" + item + "\rX" + "Q\rQ\r"
    with open(os.path.join(directory, "keys"), "w") as f:
        f.write(keys)
    with open(os.path.join(directory, "keys")) as stdin:
        done = subprocess.run([ledger], cwd=directory, stdin=stdin, stdout=subprocess.PIPE,
                              timeout=300)
    return done.stdout.decode("cp437").split("\r\n")


def columns(line, places):
    return [line[c:c + w].strip() for c, w in places]


def shown_at(places, sums):
    return [in_width(p, w) for (_, w), p in zip(places, sums)]


def line_labelled(lines, label):
    for i, line in enumerate(lines):
        if line.startswith(" " + label) and line[1 + len(label):2 + len(label)] in (" ", ""):
            return i, line
    raise AssertionError("no %r line in:\n%s" % (label, "\n".join(lines[-30:])))


def check_books(ledger, books, work, postings, faults):
    """Checks the reports on demo books of `postings` postings; returns how
    many amounts were compared and how many of them were too wide."""
    counts = [0, 0]

    def expect(got, want, what):
        counts[0] += len(want)
        counts[1] += sum(1 for w in (want.values() if isinstance(want, dict) else [want])
                         for x in w if x.startswith("*"))
        if got != want:
            faults.append("%s postings, %s: report %r, sums %r" % (postings, what, got, want))

    directory = os.path.join(work, "books" + postings)
    subprocess.run([books, "demo", directory, "--postings", postings], check=True,
                   stdout=subprocess.DEVNULL)
    set_options(directory)
    want = expected_sums(read_postings(directory))

    lines = run_report(ledger, directory, "T")
    _, line = line_labelled(lines, "Totals")
    expect(columns(line, TWO), shown_at(TWO, want["trial"]),
           "Trial Balance totals")

    lines = run_report(ledger, directory, "3")
    _, line = line_labelled(lines, "Grand Totals")
    expect(columns(line, THREE), shown_at(THREE, want["balances"]),
           "Account Balances grand totals")

    lines = run_report(ledger, directory, "5")
    for label, sums in want["summary"].items():
        _, line = line_labelled(lines, label)
        places = THREE[:len(sums)]
        expect(columns(line, places), shown_at(places, sums),
               "Nominal Ledger Summary " + label)

    lines = run_report(ledger, directory, "8")
    places = [(3, 9), (12, 10), (22, 9), (31, 10), (42, 9), (52, 10)]
    start = next(i for i, l in enumerate(lines) if l.startswith(" -  --------"))
    got = {}
    for line in lines[start + 1:]:
        if not line[1:2].isdigit():
            break
        got[int(line[1])] = columns(line, places)
    expect(got, {code: shown_at(places, v) for code, v in want["vat_lines"].items()},
           "VAT Summary lines")
    i, _ = line_labelled(lines, "Grand Totals")
    grand = [(3, 9), (12, 10), (22, 9), (31, 10), (42, 10), (53, 10)]
    expect(columns(lines[i + 1], grand), shown_at(grand, want["vat_grand"]),
           "VAT Summary grand totals")

    lines = run_report(ledger, directory, "S")
    _, line = line_labelled(lines, "Totals")
    expect(columns(line, TWO), shown_at(TWO, want["selected"]),
           "Selected Account Balances totals")

    lines = run_report(ledger, directory, "4")
    for label, sums in want["analysis"].items():
        _, line = line_labelled(lines, label)
        places = [(46, 10), (56, 10), (67, 10)][:len(sums)]
        expect(columns(line, places), shown_at(places, sums),
               "Nominal Ledger Analysis " + label)

    lines = run_report(ledger, directory, "7")
    _, line = line_labelled(lines, "Grand Totals")
    four = [(40, 9), (49, 10), (59, 9), (69, 10)]
    expect(columns(line, four), shown_at(four, want["vat_grand"]),
           "VAT Analysis grand totals")
    return counts


def main():
    ledger, books, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
    work = tempfile.mkdtemp(prefix="plaxon-report-totals-")
    faults = []
    try:
        for n, postings in enumerate(sizes):
            compared, too_wide = check_books(ledger, books, work, postings, faults)
            print("%s postings: %d amounts compared, %d too wide for their areas"
                  % (postings, compared, too_wide))
            if n == 0 and too_wide:
                faults.append("%s postings: the first books must have every total fit"
                              % postings)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if faults:
        print("\n".join(faults), file=sys.stderr)
        sys.exit(1)
    print("report totals agree with the table's sums")


if __name__ == "__main__":
    main()

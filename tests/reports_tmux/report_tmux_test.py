#!/usr/bin/python3
"""The reports of the real ledger binary under tmux at 80x25.

The names list on the screen, scrolling and stopping at each full page, quit
with Q at a stop; then DOS style, keys from a file and standard output
redirected, which leaves the whole report as text, line for line as the
layout gives it. Then every report, DOS style into a file and on the screen:
at each stop the screen shows the report's lines up to that stop.

The books are new books with thirty names and a few postings written by
Python's dbf module and reindexed by the books tool.

    report_tmux_test.py LEDGER BOOKS
"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))

from tmux_harness import Tmux, skip_unless_tmux  # noqa: E402

import dbf  # noqa: E402  (Debian's python3-dbf)

MAIN = "Use cursor keys and press enter   "
REPORTS = "Reports:-"
SETTINGS = "MODIFY this record"
STOP = " Press return (Q to Quit)"
END = " Press return "
PAGE = 10
NAMES = [("Name %02d" % i, 100 + i, i) for i in range(1, 31)]
HEADING = ["", "  Names Under Name Order.", " =========================",
           "  Names             A/C     NLNO", " ==============================="]


def name_line(name, account, nominal):
    return " " + name.ljust(15) + "  " + "%3d" % account + " " + "%3d" % nominal


def report_lines():
    """The report's lines: four heading lines after the first line end (the
    count then 5), a stop once the count passes PAGE, the end prompt."""
    lines, count = list(HEADING), 5
    for n in NAMES:
        lines.append(name_line(*n))
        count += 1
        if count > PAGE:
            lines.append(STOP)
            count = 1
    lines.append(END)
    return lines


def expect(condition, message, t=None):
    if not condition:
        raise AssertionError(message + ("\n" + t.text() if t else ""))


def make_books(books, dir_):
    subprocess.run([books, "new", dir_], check=True, stdout=subprocess.DEVNULL)
    names = dbf.Table(os.path.join(dir_, "NAMES2.DBF"))
    names.open(dbf.READ_WRITE)
    for name, account, nominal in NAMES:
        names.append({"allnames": name, "account": account, "nominal_no": nominal})
    names.close()
    ledger = dbf.Table(os.path.join(dir_, "PLAXON3.DBF"))
    ledger.open(dbf.READ_WRITE)
    for i in range(40):
        account = (1, 101, 102, 505)[i % 4]
        ledger.append({"cashref2": "T%05d" % (40 - i), "acc_no": account,
                       "date": datetime.date(1993, 1 + i % 12, 1 + i % 28), "period": 1 + i % 3,
                       "details": "Posting %d" % i, "vat_code": i % 2,
                       "netrecd": 10.0 * (i % 3), "netpaid": 7.5 * (i % 2),
                       "nl_no": 100 + i % 5, "bank_rec": i % 3 == 0 and 1 or 0})
    ledger.close()
    options = dbf.Table(os.path.join(dir_, "OPTION2.DBF"))
    options.open(dbf.READ_WRITE)
    for record in options:
        with record:
            record.page = PAGE
            record.reptype = 0
            record.from_acc = 0
            record.to_acc = 999
            record.from_per = 1
            record.to_per = 3
    options.close()
    subprocess.run([books, "reindex", dir_], check=True, stdout=subprocess.DEVNULL)


# The reports and the prompt at their stops.
REPORTS_AND_STOPS = (("1", STOP), ("2", STOP), ("6", " Press a key to continue"), ("9", STOP),
                     ("0", STOP))


def last_line(screen_text):
    return screen_text.rstrip("\n").split("\n")[-1].rstrip()


def dos_style(ledger, dir_, key):
    """The report of reports-menu item `key` as text: Esc answers every stop,
    then leaves the reports menu and the main menu."""
    with open(os.path.join(dir_, "keys.in"), "wb") as f:
        f.write(("R\r%s\rX" % key).encode() + b"\x1b" * 200)
    with Tmux(ledger, cwd=dir_, shell_tail="< keys.in > report.txt") as t:
        expect(t.wait_exit() == 0, "the redirected run of %s ends with status 0" % key, t)
    with open(os.path.join(dir_, "report.txt"), "rb") as f:
        return f.read().decode("cp437").split("\r\n")


def on_the_screen(t, lines, stop, what):
    """Answers each stop of the report `lines` in turn, checking that the
    screen ends with the lines up to it; then the end prompt."""
    stops = [i for i, line in enumerate(lines) if line == stop or line == END]
    expect(stops and lines[stops[-1]] == END, what + ": the report ends with the last prompt")
    for n, at in enumerate(stops):
        t.wait_for(lambda s: last_line(s) == lines[at].rstrip())
        shown = [r.rstrip() for r in t.screen()]
        last = max(i for i, r in enumerate(shown) if r)
        seen = [l.rstrip() for l in lines[max(0, at - last):at + 1]]
        expect(shown[last + 1 - len(seen):last + 1] == seen,
               "%s, stop %d:\n%s" % (what, n + 1, "\n".join(seen)), t)
        t.send("Enter")


def main():
    ledger, books = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="plaxon-reports-tmux-")
    try:
        dir_ = os.path.join(work, "books")
        make_books(books, dir_)
        expected = report_lines()
        with Tmux(ledger, cwd=dir_) as t:
            t.wait_for(MAIN)
            t.send("R", "Enter")
            t.wait_for(REPORTS)
            t.send("9", "Enter")
            t.wait_for(SETTINGS)
            t.send("X")
            # The report scrolls up from the top of the cleared screen; each
            # page ends with the stop on the line after its last name.
            stops = [i for i, line in enumerate(expected) if line == STOP]
            for page, stop in enumerate(stops):
                t.wait_for(lambda s: s.rstrip("\n").split("\n")[-1].rstrip() == STOP.rstrip()
                           and expected[stop - 1] in s)
                shown = [r.rstrip() for r in t.screen()]
                last = max(i for i, r in enumerate(shown) if r)
                seen = expected[max(0, stop + 1 - (last + 1)):stop + 1]
                expect(shown[last + 1 - len(seen):last + 1] == [l.rstrip() for l in seen],
                       "page %d as laid out:\n%s" % (page + 1, "\n".join(seen)), t)
                if page == 2:
                    break
                t.send("Enter")
            # Q at the third stop: the last prompt, then the menu again.
            t.send("Q")
            t.wait_for(lambda s: s.rstrip("\n").split("\n")[-1].rstrip() == END.rstrip())
            t.send("Enter")
            t.wait_for(REPORTS)
            t.send("Escape")
            t.wait_for(MAIN)
            t.send("Escape")
            expect(t.wait_exit() == 0, "Esc on the main menu ends with status 0", t)

        # DOS style: the same report from a key file into a text file, the
        # screen still drawn on the terminal.
        keys = "R\r9\rX" + "\r" * (len(stops) + 1) + "\x1b\x1b"
        with open(os.path.join(dir_, "keys.in"), "wb") as f:
            f.write(keys.encode())
        with Tmux(ledger, cwd=dir_, shell_tail="< keys.in > report.txt") as t:
            expect(t.wait_exit() == 0, "the redirected run ends with status 0", t)
        with open(os.path.join(dir_, "report.txt"), "rb") as f:
            text = f.read().decode("cp437")
        expect(text == "\r\n".join(expected),
               "report.txt:\n%r\nexpected:\n%r" % (text, "\r\n".join(expected)))

        # Every report: the screen shows, at each stop, what the text has.
        for key, stop in REPORTS_AND_STOPS:
            lines = dos_style(ledger, dir_, key)
            with Tmux(ledger, cwd=dir_) as t:
                t.wait_for(MAIN)
                t.send("R", "Enter")
                t.wait_for(REPORTS)
                t.send(key, "Enter")
                t.wait_for(SETTINGS)
                t.send("X")
                on_the_screen(t, lines, stop, "report " + key)
                t.wait_for(REPORTS)
                t.send("Escape")
                t.wait_for(MAIN)
                t.send("Escape")
                expect(t.wait_exit() == 0, "report %s: Esc Esc ends with status 0" % key, t)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    skip_unless_tmux()
    sys.exit(main())

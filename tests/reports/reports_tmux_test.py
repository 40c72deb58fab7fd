#!/usr/bin/python3
"""The ledger reports on the real binary under tmux at 80x25, to the screen
(REPTYPE 0, PAGE 23) on the demo books: each report from its reports-menu
item, stopping at every page with its prompt on the last line, continued
with Enter page by page, ended by "Press return ", and the reports menu
back. The Trial Balance is also quit with Q at its first page stop.

    reports_tmux_test.py LEDGER BOOKS [TERM]
"""

import os
import shutil
import subprocess
import sys
import tempfile

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))

from tmux_harness import Tmux, skip_unless_tmux  # noqa: E402

MAIN = "Use cursor keys and press enter   "
REPORTS = "Reports:-"
PAGE_STOP = "Press return (Q to Quit)"
SECTION_STOP = "Press a key to continue"
LAST = "Press return"
PAGE = 23

# Item key, report, a heading on its first page, whether the demo books
# make it longer than a page.
REPORTS_RUN = (
    ("3", "Account Balances", "A/c   DETAILS", True),
    ("T", "Trial Balance", "TRIAL BALANCE", False),
    ("S", "Selected Account Balances", "SELECTED ACCOUNT BALANCES", True),
    ("4", "Nominal Ledger Analysis", "Nominal Ledger Analysis", True),
    ("5", "Nominal Ledger Summary", "Nominal Ledger Summary", False),
    ("7", "VAT Analysis", "VAT Analysis", True),
    ("8", "VAT Summary", "VAT Summary", False),
)


def expect(condition, message, t=None):
    if not condition:
        raise AssertionError(message + ("\n" + t.text() if t else ""))


def last_line(screen):
    lines = [l.rstrip() for l in screen.split("\n") if l.strip()]
    return lines[-1].strip() if lines else ""


def set_screen_options(directory):
    table = dbf.Table(os.path.join(directory, "OPTION2.DBF"))
    table.open(dbf.READ_WRITE)
    for r in table:
        with r:
            r.reptype = 0
            r.page = PAGE
            r.from_acc = 0
            r.to_acc = 999
            r.from_per = 0
            r.to_per = 99
    table.close()


def run_to_the_end(t, key, name, heading, long_report):
    """Starts the report and presses Enter at every stop; returns the stops."""
    t.send(key, "Enter")
    t.wait_for("MODIFY this record")  # the report settings screen
    before = t.text()
    t.send("X")
    stops = []
    while True:
        screen = t.wait_for(lambda s: s != before and last_line(s) in (PAGE_STOP, SECTION_STOP,
                                                                         LAST))
        stop = last_line(screen)
        if not stops:
            expect(heading in screen, "%s: its heading on the first page" % name, t)
        stops.append(stop)
        before = screen
        t.send("Enter")
        if stop == LAST:
            break
    t.wait_for(REPORTS)
    expect(stops.count(LAST) == 1, "%s: one last prompt, at the end: %r" % (name, stops), t)
    if long_report:
        expect(PAGE_STOP in stops, "%s: no page stop on the demo books" % name, t)
    return stops


def main():
    ledger, books = sys.argv[1], sys.argv[2]
    term = sys.argv[3] if len(sys.argv) > 3 else "tmux-256color"
    work = tempfile.mkdtemp(prefix="plaxon-reports-tmux-")
    try:
        directory = os.path.join(work, "books")
        subprocess.run([books, "demo", directory], check=True, stdout=subprocess.DEVNULL)
        set_screen_options(directory)
        with Tmux(ledger, term=term, cwd=directory) as t:
            t.wait_for(MAIN)
            t.send("R", "Enter")
            t.wait_for(REPORTS)
            for key, name, heading, long_report in REPORTS_RUN:
                stops = run_to_the_end(t, key, name, heading, long_report)
                if key == "3":
                    expect(stops.count(SECTION_STOP) == 3,
                           "Account Balances: a stop after each section: %r" % stops, t)

            # Q at the first page stop of a long report: the last prompt, then the menu.
            t.send("4", "Enter")
            t.wait_for("MODIFY this record")
            t.send("X")
            t.wait_for(lambda s: last_line(s) == PAGE_STOP)
            t.send("Q")
            t.wait_for(lambda s: last_line(s) == LAST)
            t.send("Enter")
            t.wait_for(REPORTS)

            t.send("Q", "Enter")
            t.wait_for(MAIN)
            t.send("Q", "Enter")
            status = t.wait_exit()
            expect(status == 0, "Quit ends with status 0, not %r" % status, t)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    skip_unless_tmux()
    sys.exit(main())

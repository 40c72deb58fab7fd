#!/usr/bin/python3
"""The balance, nominal and VAT-by-invoice reports of the real ledger binary
under tmux at 80x25, on the demo books, to the screen with pages of 23 lines:
each report first DOS style (keys from a file, standard output redirected)
for its text, then on the screen from its reports-menu item, where at every
stop (page stops, and the Account Balances' stop after each section) the
screen ends with the text's lines up to that stop; Enter goes on, and after
the last prompt the reports menu is back. Then Q at the first page stop of
the Nominal Ledger Analysis ends it with the last prompt.

    balance_nominal_vat_tmux_test.py LEDGER BOOKS
"""

import os
import sys

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))
sys.path.insert(0, os.path.join(HERE, "..", "reports_tmux"))

from tmux_harness import Tmux, expect, make_books, run, scratch  # noqa: E402
from report_tmux_test import (END, MAIN, REPORTS, STOP, dos_style, last_line,  # noqa: E402
                              leave_after_report, on_the_screen, open_report)

SECTION_STOP = " Press a key to continue"

# Reports-menu key, name, and whether the demo books make it longer than a page.
REPORTS_RUN = (
    ("3", "Account Balances", True),
    ("T", "Trial Balance", False),
    ("S", "Selected Account Balances", True),
    ("4", "Nominal Ledger Analysis", True),
    ("5", "Nominal Ledger Summary", False),
    ("7", "VAT Analysis", True),
    ("8", "VAT Summary", False),
)


def set_screen_options(directory):
    table = dbf.Table(os.path.join(directory, "OPTION2.DBF"))
    table.open(dbf.READ_WRITE)
    for r in table:
        with r:
            r.reptype = 0
            r.page = 23
            r.from_acc = 0
            r.to_acc = 999
            r.from_per = 0
            r.to_per = 99
    table.close()


def main():
    ledger, books = sys.argv[1], sys.argv[2]
    with scratch("plaxon-balance-reports-tmux-") as work:
        directory = make_books(books, os.path.join(work, "books"), "demo")
        set_screen_options(directory)
        for key, name, long_report in REPORTS_RUN:
            lines = dos_style(ledger, directory, key)
            if long_report:
                expect(STOP in lines, "%s: a page stop on the demo books" % name)
            if key == "3":
                expect(lines.count(SECTION_STOP) == 3, "%s: a stop after each section" % name)
            with Tmux(ledger, cwd=directory) as t:
                open_report(t, key)
                on_the_screen(t, lines, (STOP, SECTION_STOP), name)
                leave_after_report(t, name)

        # Q at the first page stop: the last prompt, then the reports menu.
        with Tmux(ledger, cwd=directory) as t:
            open_report(t, "4")
            t.wait_for(lambda s: last_line(s) == STOP.rstrip())
            t.send("Q")
            t.wait_for(lambda s: last_line(s) == END.rstrip())
            t.send("Enter")
            t.wait_for(REPORTS)
            t.send("Q", "Enter")
            t.wait_for(MAIN)
            t.send("Q", "Enter")
            expect(t.wait_exit() == 0, "Quit ends with status 0", t)


if __name__ == "__main__":
    run(main)

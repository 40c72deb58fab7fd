#!/usr/bin/python3
"""The real extrarep binary under tmux at 80x25, through the terminal backend:
on demo books, run each of the six reports to the screen from the extra
reports menu, pressing a key at every stop until the menu is back, and quit
with status 0; and leave a second run with Esc, which ends with status 0 and
no "bye".

    extrarep_tmux_test.py EXTRAREP BOOKS TERM
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))

from tmux_harness import (Tmux, colours_at, expect, expect_books_check, expected_colours,  # noqa: E402
                          make_books, run, scratch, settled)

TITLE = " Tarvo Plaxon Accounts v3a Reports Menu "
SETTINGS = " Use this screen to enter or modify data "
# What each report shows on the screen at some point before the menu is back.
REPORTS = (
    ("1", "NOMINAL LEDGER BALANCES"),
    ("2", "OUTSTANDING ACCOUNTS ANALYSIS"),
    ("3", "MONTHLY VAT ANALYSIS"),
    ("4", "VAT Analysis by bank payment or receipt"),
    ("5", "VAT Summary"),
    ("6", "BALANCE SHEET"),
)


def run_report(t, item, seen_text):
    t.send(item, "Enter")
    t.wait_for(SETTINGS)
    before = t.text()
    t.send("X")
    seen = False
    screen = settled(t, before, quiet=0.15)
    for _ in range(200):
        seen = seen or seen_text in screen
        if TITLE in screen and SETTINGS not in screen and "Press a" not in screen:
            break
        t.send("Space")
        screen = settled(t, screen, quiet=0.15)
    else:
        raise AssertionError("report %s never led back to the menu:\n%s" % (item, screen))
    expect(seen, "report %s showed %r" % (item, seen_text), t)


def main():
    extrarep, books, term = sys.argv[1], sys.argv[2], sys.argv[3]
    with scratch("plaxon-extrarep-tmux-") as work:
        dir_ = make_books(books, os.path.join(work, "books"), "demo")
        with Tmux(extrarep, term=term, cwd=dir_) as t:
            t.wait_for(TITLE)
            rows = t.screen()
            expect(rows[8][22:65] == "1 Aged Nominal Balances by monthly analysis", "item 1", t)
            expect(rows[16][22:65] == "Q Quit Extra reports Menu                  ", "item Q", t)
            for r, c, attr, what in ((5, 30, 15, "title"), (5, 20, 7, "border"),
                                     (8, 30, 112, "highlighted item"), (9, 30, 14, "item")):
                got = colours_at(t, r, c)
                expect(got == expected_colours(attr),
                       "%s at (%d, %d): %r, not attribute %d" % (what, r, c, got, attr), t)
            for item, seen_text in REPORTS:
                run_report(t, item, seen_text)
            t.send("Q", "Enter")
            status = t.wait_exit()
            expect(status == 0, "Quit ends with status 0, not %r" % status, t)
            # "bye" went to the alternate screen, which the terminal drops
            # as the program ends; the redirected runs of the program tests
            # read it.

        with Tmux(extrarep, term=term, cwd=dir_) as t:
            t.wait_for(TITLE)
            t.send("Escape")
            status = t.wait_exit()
            expect(status == 0, "Esc ends with status 0, not %r" % status, t)
            expect("bye" not in t.text(), "no bye after Esc", t)

        expect_books_check(books, dir_)


if __name__ == "__main__":
    run(main)

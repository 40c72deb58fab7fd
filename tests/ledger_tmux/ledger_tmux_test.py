#!/usr/bin/python3
"""The real ledger binary under tmux at 80x25, through the terminal backend:
start it on new books, walk the three menus, add a posting on the receipts
form and a gross invoice on the gross form, post cash and a multiple entry
(their screens compared with the pictures the screen tests use), leave the
screens, quit; then read the books back. Then a hang-up of the terminal after
a posting: the program closes its books and ends as at the end of its input.

    ledger_tmux_test.py LEDGER BOOKS TERM
"""

import os
import re
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))

from tmux_harness import (Tmux, colours_at, expect, expect_books_check, expected_colours,  # noqa: E402
                          make_books, run, scratch, type_fields)

TITLE = " Tarvo Plaxon Accounts v3a "
MAIN = "Use cursor keys and press enter   "
POSTINGS = "  Or press 0 to 6 or R or Q"
REPORTS = "Reports:-"
RECEIPTS = " ENTER Cashbook Receipts,Sales Invoices or Purchase Credit Notes "
GROSS = " Use this screen to enter Gross amounts"
POST_CASH = " POST CASH TO LEDGERS "
MULTIPLE = " MULTIPLE ENTRY ANALYSIS "
SCREENS = os.path.join(HERE, "..", "ledger", "screens")
DATE_TIME = re.compile(r"\d\d/\d\d/\d\d \d\d:\d\d:\d\d")


def row(t, n):
    rows = t.screen()
    return rows[n] if n < len(rows) else ""


def picture(name):
    with open(os.path.join(SCREENS, name), encoding="utf-8") as f:
        return f.read().split("\n")[:25]


def picture_mismatch(t, name, clock_row=None):
    """The first row where the pane and the picture differ, or None; on
    `clock_row` the date and time (columns 14 to 30, the tests' fixed clock
    in the picture) need only look like a date and a time."""
    want = picture(name)
    got = t.screen()
    for r in range(25):
        row, expected = got[r], want[r]
        if r == clock_row:
            if DATE_TIME.fullmatch(row[14:31]) is None:
                return "date and time at row %d: %r" % (r, row)
            row = row[:14] + expected[14:31] + row[31:]
        if row != expected:
            return "%s, row %d:\n%r\nnot\n%r" % (name, r, row, expected)
    return None


def expect_picture(t, name, clock_row=None):
    """Every row of the pane equals the picture's, once the screen has been
    drawn in full."""
    try:
        t.wait_until(lambda: picture_mismatch(t, name, clock_row) is None, what=name)
    except AssertionError:
        expect(False, picture_mismatch(t, name, clock_row) or name, t)


def postings_read_back(dir_):
    """The ledger's postings as Python's dbf module reads them, a line each."""
    read = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "..", "ledger", "read_ledger.py")],
                          cwd=dir_, stdout=subprocess.PIPE, check=True)
    return read.stdout.decode()


def hang_up_after_a_posting(ledger, books, term, dir_):
    make_books(books, dir_)
    with Tmux(ledger, term=term, cwd=dir_) as t:
        t.wait_for(MAIN)
        t.send("1", "Enter")
        t.wait_for(RECEIPTS)
        t.send("A")
        for text in ("HUP001", "100", "050393", "01", "Before hang-up"):
            t.send_text(text)
        t.send("Enter")
        t.send_text("0")
        t.send_text("10.00")
        t.send("Enter")
        t.send_text("400")
        t.send_text("00")
        t.wait_for(lambda s: " Not found ????" in s and "HUP001" in s)
        os.kill(t.program_pid(), signal.SIGHUP)
        status = t.wait_exit()
        expect(status == 2, "a hang-up ends as the end of input, with status 2, not %r" % status, t)
    expect_books_check(books, dir_, "books check after the hang-up")
    read = postings_read_back(dir_)
    expect(read.startswith("HUP001|100|19930305|1|Before hang-up|0|10.00|"),
           "the posting as read back: %r" % read)


def main():
    ledger, books, term = sys.argv[1], sys.argv[2], sys.argv[3]
    with scratch("plaxon-ledger-tmux-") as work:
        dir_ = make_books(books, os.path.join(work, "books"))
        with Tmux(ledger, term=term, cwd=dir_) as t:
            t.wait_for(MAIN)
            expect(TITLE in row(t, 0), "title on the main menu's border", t)
            expect(row(t, 4)[22:56] == "0      BROWSE ACCOUNTS            ", "item 0 in place", t)
            for r, c, attr, what in ((0, 30, 15, "title"), (0, 20, 7, "border"),
                                     (5, 30, 14, "item"), (4, 30, 112, "highlighted item"),
                                     (23, 5, 30, "backdrop")):
                got = colours_at(t, r, c)
                expect(got == expected_colours(attr),
                       "%s at (%d, %d): %r, not attribute %d" % (what, r, c, got, attr), t)

            # The postings menu, the reports menu from it, Esc back to the
            # postings menu, and its Quit back to the main menu.
            t.send("S", "Enter")
            t.wait_for(POSTINGS)
            t.send("R", "Enter")
            t.wait_for(REPORTS)
            t.send("Escape")
            t.wait_for(POSTINGS)
            t.send("Q", "Enter")
            t.wait_for(MAIN)
            # The reports menu from the main menu, and its Quit.
            t.send("R", "Enter")
            t.wait_for(REPORTS)
            t.send("Q", "Enter")
            t.wait_for(MAIN)

            # A sales invoice on the receipts form: Add, then the fields.
            t.send("1", "Enter")
            t.wait_for(RECEIPTS)
            t.send("A")
            type_fields(t, (("TMUX01", False), ("100", False), ("050393", False),
                            ("01", False), ("Tmux invoice", True), ("0", False),
                            ("42.00", False), ("", True), ("400", False), ("00", False)))
            # Saved: the name look-up shows beside the account number.
            t.wait_for(lambda s: " Not found ????" in s and "TMUX01" in s)
            t.send("X")
            t.wait_for(MAIN)

            # A sales invoice on the gross form of the postings menu: 117.50
            # gross at VAT code 1 (17.50 percent) is stored as net and VAT.
            t.send("S", "Enter")
            t.wait_for(POSTINGS)
            t.send("4", "Enter")
            t.wait_for(GROSS)
            t.send("A")
            type_fields(t, (("TMUX02", False), ("100", False), ("050393", False),
                            ("01", False), ("Gross invoice", True), ("1", False),
                            ("117.50", False), ("", True), ("", True), ("", True),
                            ("", True), ("", True), ("400", False), ("00", False)))
            t.wait_for(lambda s: "TMUX02" in s and "Net   100.00       VAT     17.50" in s)
            expect(row(t, 10)[26:34] == "    0.00", "the gross shows nil again", t)
            t.send("X")
            t.wait_for(POSTINGS)
            t.send("Q", "Enter")
            t.wait_for(MAIN)

            # Cash received from account 150 into cashbook 1, from the main menu.
            t.send("3", "Enter")
            t.wait_for(POST_CASH)
            expect_picture(t, "post_cash_form.txt", clock_row=2)
            type_fields(t, (("TMUX03", False), ("1", True), ("150", False), ("050393", False),
                            ("01", False), ("Tmux cash", True), ("100.00", False), ("", True)))
            t.wait_for("Do you want to post entries")
            t.send("y")
            t.wait_for("Do you want to post more entries")
            t.send("n")
            t.wait_for(MAIN)

            # A payment analysed over two nominal codes with its VAT, from the
            # postings menu: Esc adds up the columns, the VAT line is typed in
            # the second reading.
            t.send("S", "Enter")
            t.wait_for(POSTINGS)
            t.send("6", "Enter")
            t.wait_for(MULTIPLE)
            expect_picture(t, "multiple_entry_grid.txt")
            type_fields(t, (("TMUX04", False), ("1", True), ("050393", False), ("01", False),
                            ("Materials", True), ("", True), ("60.00", False), ("400", False), ("1", False),
                            ("Labour", True), ("", True), ("40.00", False), ("410", False), ("1", False)))
            t.wait_for(lambda s: "Labour              0.00     40.00  410           1" in s)
            t.send("Escape")
            t.wait_for("Modify entries & press ESC to finish")
            expect(row(t, 18)[:46] == "\u2551 Totals              0.00    100.00   -100.00",
                   "the totals on row 16 of the grid", t)
            t.send("Space")
            t.wait_for(lambda s: "Modify entries" not in s)
            t.send("C-End", "Up", "Up")
            type_fields(t, (("17.50", False), ("890", False), ("1", False)))
            t.wait_for("Do you want to post entries ?")
            t.send("y")
            t.wait_for("Do you want to post more entries ?")
            t.send("n")
            t.wait_for(POSTINGS)
            t.send("Q", "Enter")
            t.wait_for(MAIN)

            t.send("Q", "Enter")
            status = t.wait_exit()
            expect(status == 0, "Quit ends with status 0, not %r" % status, t)

        expect_books_check(books, dir_)
        lines = postings_read_back(dir_).splitlines()
        expect(lines == ["TMUX01|100|19930305|1|Tmux invoice|0|42.00|0.00|-|-|400|0",
                         "TMUX02|100|19930305|1|Gross invoice|1|100.00|17.50|0.00|0.00|400|0",
                         "TMUX03|150|19930305|1|Tmux cash|0|0.00|0.00|100.00|0.00|880|0",
                         "TMUX03|1|19930305|1|Tmux cash|0|100.00|0.00|0.00|0.00|880|0",
                         "TMUX04|1|19930305|1|Materials|1|0.00|0.00|60.00|0.00|400|0",
                         "TMUX04|1|19930305|1|Labour|1|0.00|0.00|40.00|0.00|410|0",
                         "TMUX04|1|19930305|1|VAT Recd/Paid|1|0.00|0.00|0.00|17.50|890|0"],
               "the postings as read back: %r" % lines)
        hang_up_after_a_posting(ledger, books, term, os.path.join(work, "hang-up"))


if __name__ == "__main__":
    run(main)

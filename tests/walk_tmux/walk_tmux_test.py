#!/usr/bin/python3
"""Both real programs under tmux at 80x25, on demo books, walked the way a
user goes through them:

- every item of the ledger's main and postings menus that shows a screen
  (the browse, the six entry forms, names, options): top, bottom, a change
  and an addition each left with Esc, Exit; then pack and reindex; no record
  lost;
- every item of the ledger's reports menu and of extrarep's menu, to the
  screen and to the printer, the report type changed on the settings screen
  each time (Modify, Enter past the nine fields before REPTYPE, the type,
  Exit): on the screen a key at every stop until the menu is back, having
  shown the report's heading; on the printer PRINTER.PRN grows by the report,
  its heading among the new bytes and a form feed at their end;
- posting cash with Esc in the form, "n" to the first question and "y" to the
  second (a fresh form), then a posting; multiple entry with "n" then "y" (a
  fresh grid), Esc in the first reading, then a posting; the questions' boxes
  where the layouts put them, and the books read back with the dbf module;
- each program started while the other has the books: the lock error on the
  screen, a key, exit status 1; the first then posts (ledger) or prints
  (extrarep) and ends;
- both programs left both ways: Q (status 0) and Esc on the first menu
  (status 0).

    walk_tmux_test.py LEDGER EXTRAREP BOOKS TERM
"""

import os
import sys
import time

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))

from tmux_harness import (Tmux, expect, expect_books_check, make_books, run, scratch,  # noqa: E402
                          settled, type_fields)

MAIN = "Use cursor keys and press enter   "
POSTINGS = "Plaxon Accounts Posting Menu"
LEDGER_REPORTS_MENU = "Reports:-"
EXTRA_MENU = " Tarvo Plaxon Accounts v3a Reports Menu "
LEDGER_SETTINGS = " MODIFY this record to suit your Reporting requirements  "
EXTRA_SETTINGS = " Use this screen to enter or modify data "
LOCKED = "File in use by another program"

# Item key and a heading of the report, on the screen and in the spool.
LEDGER_REPORTS = (
    ("1", "Statement of Account"), ("2", "Account History"), ("3", "Account Balances"),
    ("4", "Nominal Ledger Analysis"), ("5", "Nominal Ledger Summary"),
    ("6", "Transactions Summary Under Reference code."), ("7", "VAT Analysis"),
    ("8", "VAT Summary"), ("9", "Names Under Name Order."), ("0", "Names Under Number Order."),
    ("T", "TRIAL BALANCE"), ("S", "SELECTED ACCOUNT BALANCES"),
)
EXTRA_REPORTS = (
    ("1", "NOMINAL LEDGER BALANCES"), ("2", "OUTSTANDING ACCOUNTS ANALYSIS"),
    ("3", "MONTHLY VAT ANALYSIS"), ("4", "VAT Analysis by bank payment or receipt"),
    ("5", "VAT Summary"), ("6", "BALANCE SHEET"),
)
# The aged nominal balances and the aged VAT summary end on the printer with
# ". " and no form feed; every other printed report ends with one.
NO_FORM_FEED = {("extrarep", "1"), ("extrarep", "3")}


def spool_bytes(directory):
    try:
        with open(os.path.join(directory, "PRINTER.PRN"), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


class Program:
    """What differs between the two programs' menus and settings screens."""

    def __init__(self, name, menu, settings):
        self.name, self.menu, self.settings = name, menu, settings

    def at_menu(self, screen):
        return self.menu in screen and self.settings not in screen and "Press" not in screen


LEDGER = Program("ledger", LEDGER_REPORTS_MENU, LEDGER_SETTINGS)
EXTRA = Program("extrarep", EXTRA_MENU, EXTRA_SETTINGS)


def run_report(t, program, directory, item, heading, printer):
    """One report from its menu item, the report type set on the way."""
    where = "%s report %s to the %s" % (program.name, item, "printer" if printer else "screen")
    t.send(item, "Enter")
    t.wait_for(program.settings)
    t.send("M")
    t.send(*(["Enter"] * 9))
    t.send("1" if printer else "0")
    # The last field filled ends the form; the screen shows the record as
    # changed before Exit.
    time.sleep(0.3)
    before_exit = t.text()
    spool_before = spool_bytes(directory)
    t.send("X")
    screen = settled(t, before_exit)
    seen = heading in screen
    for _ in range(300):
        if program.at_menu(screen):
            break
        t.send("Enter" if program is LEDGER else "Space")
        screen = settled(t, screen)
        seen = seen or heading in screen
    else:
        raise AssertionError("%s never led back to the menu:\n%s" % (where, screen))
    spool = spool_bytes(directory)
    if printer:
        expect(spool.startswith(spool_before) and len(spool) > len(spool_before),
               "%s: PRINTER.PRN did not grow" % where, t)
        printed = spool[len(spool_before):].decode("cp437")
        expect(heading in printed, "%s: %r not in what was printed" % (where, heading), t)
        if (program.name, item) in NO_FORM_FEED:
            expect(printed.endswith(". "), "%s: not ended by \". \"" % where, t)
        else:
            expect(printed.endswith("\f"), "%s: no form feed at the end" % where, t)
    else:
        expect(seen, "%s: %r never shown" % (where, heading), t)
        expect(spool == spool_before, "%s: the printer was written to" % where, t)


def box_at(t, row, column, text):
    rows = t.screen()
    expect(rows[row][column:column + len(text)] == text,
           "%r at (%d, %d), not %r" % (text, row, column, rows[row][column:column + len(text)]), t)


def ledger_records(directory):
    table = dbf.Table(os.path.join(directory, "PLAXON3.DBF"))
    table.open(dbf.READ_ONLY)
    try:
        return [(r.cashref2.strip(), int(r.acc_no), r.details.strip(), float(r.netrecd or 0),
                 float(r.netpaid or 0), float(r.vatpaid or 0), int(r.nl_no)) for r in table]
    finally:
        table.close()


def walk_ledger(ledger, directory, term):
    with Tmux(ledger, term=term, cwd=directory) as t:
        t.wait_for(MAIN)
        t.send("R", "Enter")
        t.wait_for(LEDGER_REPORTS_MENU)
        # The reports menu at row 2, column 20: its items from row 6, column 22.
        box_at(t, 6, 22, "1 Statements                   ")
        box_at(t, 17, 22, "S Selected Account Balances    ")
        for printer in (False, True):
            for item, heading in LEDGER_REPORTS:
                run_report(t, LEDGER, directory, item, heading, printer)
        t.send("Q", "Enter")
        t.wait_for(MAIN)

        # Posting cash: Esc in the form still asks; "n" posts nothing and "y"
        # to the second question gives a fresh form.
        count = len(ledger_records(directory))
        t.send("3", "Enter")
        t.wait_for("POST CASH TO LEDGERS")
        t.send_text("WALK01")
        t.send("Escape")
        t.wait_for("Do you want to post entries")
        box_at(t, 9, 24, "\u2554\u2550\u2550Do you want to post entries\u2550\u2550\u2557")
        box_at(t, 12, 24, "\u2551  Yes or No? Enter Y  or N !   \u2551")
        t.send("n")
        t.wait_for("Do you want to post more entries")
        box_at(t, 9, 21, "\u2554\u2550\u2550Do you want to post more entries\u2550\u2550\u2557")
        t.send("y")
        t.wait_for(lambda s: "Do you want" not in s and "POST CASH TO LEDGERS" in s)
        box_at(t, 3, 21, "      ")  # the reference blank again
        expect(len(ledger_records(directory)) == count, "n posted something")
        type_fields(t, (("WALK02", False), ("1", True), ("150", False), ("050393", False),
                        ("01", False), ("Walk cash", True), ("12.50", False)))
        t.send("Escape")
        t.wait_for("Do you want to post entries")
        t.send("y")
        t.wait_for("Do you want to post more entries")
        t.send("n")
        t.wait_for(MAIN)

        # Multiple entry: "n" then "y" gives a fresh grid; Esc adds up.
        t.send("S", "Enter")
        t.wait_for(POSTINGS)
        t.send("6", "Enter")
        t.wait_for("MULTIPLE ENTRY ANALYSIS")
        t.send_text("WALK03")
        t.send("Escape")
        t.wait_for("Modify entries & press ESC to finish")
        t.send("Space")
        t.wait_for(lambda s: "Modify entries" not in s)
        t.send("Escape")
        t.wait_for("Do you want to post entries ?")
        t.send("n")
        t.wait_for("Do you want to post more entries ?")
        t.send("y")
        t.wait_for(lambda s: "Do you want" not in s and "MULTIPLE ENTRY ANALYSIS" in s)
        box_at(t, 2, 21, "      ")
        type_fields(t, (("WALK04", False), ("2", True), ("050393", False), ("01", False),
                        ("Timber", True), ("", True), ("30.00", False), ("400", False), ("1", False)))
        t.send("Escape")
        t.wait_for("Modify entries & press ESC to finish")
        box_at(t, 18, 0, "\u2551 Totals              0.00     30.00    -30.00")
        t.send("Space")
        t.wait_for(lambda s: "Modify entries" not in s)
        t.send("Escape")
        t.wait_for("Do you want to post entries ?")
        t.send("y")
        t.wait_for("Do you want to post more entries ?")
        t.send("n")
        t.wait_for(POSTINGS)
        t.send("Q", "Enter")
        t.wait_for(MAIN)
        # Esc on the main menu ends the program.
        t.send("Escape")
        status = t.wait_exit()
        expect(status == 0, "Esc on the main menu ends with status 0, not %r" % status, t)
    new = ledger_records(directory)[count:]
    expect(new == [("WALK02", 150, "Walk cash", 0.0, 12.5, 0.0, 880),
                   ("WALK02", 1, "Walk cash", 12.5, 0.0, 0.0, 880),
                   ("WALK04", 2, "Timber", 0.0, 30.0, 0.0, 400)],
           "the postings as read back: %r" % new)


# The main menu's and the postings menu's items that show a screen, with a
# text of that screen. R is pressed twice for the reindex item, the second
# of the main menu's two R items.
MAIN_SCREENS = (
    (("0",), "Ue this screen to enter data"),
    (("1",), "ENTER Cashbook Receipts,Sales Invoices or Purchase Credit Notes"),
    (("2",), "ENTER Cashbook Payments,Purchase Invoices or Sales Credit Notes"),
    (("4",), "ENTER Cashbook Payments,Purchase Invoices or Sales Credit Notes"),
    (("5",), "ENTER Cashbook Receipts,Sales Invoices or Purchase Credit Notes"),
    (("7",), "ENTER Cashbook Receipts,Sales Invoices or Purchase Credit Notes"),
    (("8",), "ENTER Cashbook Payments,Purchase Invoices or Sales Credit Notes"),
    (("N",), "Enter or modify data"),
    (("O",), "MODIFY"),
)
POSTINGS_SCREENS = (
    (("0",), "Ue this screen to enter data"),
    (("1",), "Ue this screen to enter data"),
    (("2",), "Use this screen to enter NON VAT data"),
    (("4",), "Use this screen to enter Gross amounts"),
    (("5",), "This screen will calculate the net VAT"),
)


def back_to(t, menu_text, what, before):
    """Keys at whatever the screen asks until `menu_text` stands alone, once
    the screen has changed from `before`."""
    screen = settled(t, before)
    for _ in range(50):
        if menu_text in screen and "Press" not in screen:
            return
        t.send("Space")
        screen = settled(t, screen)
    raise AssertionError("%s never led back to the menu:\n%s" % (what, screen))


def browse_commands(t, keys, title, menu_text):
    """Opens the item's screen, goes to the top and the bottom, starts a
    change and an addition and leaves each with Esc, and exits with X."""
    what = "item %s" % "".join(keys)
    for k in keys:
        t.send(k)
    t.send("Enter")
    t.wait_for(title)
    for command in ("T", "B", "M", "A"):
        t.send(command)
        if command in ("M", "A"):
            time.sleep(0.3)
            t.send("Escape")
        time.sleep(0.3)
        expect(title in t.text(), "%s: %s left the screen" % (what, command), t)
    before = t.text()
    t.send("X")
    back_to(t, menu_text, what, before)


def walk_menus(ledger, directory, term):
    """Every item of the main and postings menus that shows a screen, then
    pack and reindex; nothing the books held is lost."""
    count = len(ledger_records(directory))
    with Tmux(ledger, term=term, cwd=directory) as t:
        t.wait_for(MAIN)
        for keys, title in MAIN_SCREENS:
            browse_commands(t, keys, title, MAIN)
        t.send("S", "Enter")
        t.wait_for(POSTINGS)
        for keys, title in POSTINGS_SCREENS:
            browse_commands(t, keys, title, POSTINGS)
        t.send("Q", "Enter")
        t.wait_for(MAIN)
        for keys, what in ((("P",), "pack"), (("R", "R"), "reindex")):
            before = t.text()
            for k in keys:
                t.send(k)
            t.send("Enter")
            back_to(t, MAIN, what, before)
        t.send("Q", "Enter")
        status = t.wait_exit()
        expect(status == 0, "Quit ends with status 0, not %r" % status, t)
    expect(len(ledger_records(directory)) >= count, "records were lost")


def walk_extrarep(extrarep, directory, term):
    with Tmux(extrarep, term=term, cwd=directory) as t:
        t.wait_for(EXTRA_MENU)
        box_at(t, 8, 22, "1 Aged Nominal Balances by monthly analysis")
        for printer in (False, True):
            for item, heading in EXTRA_REPORTS:
                run_report(t, EXTRA, directory, item, heading, printer)
        t.send("Q", "Enter")
        status = t.wait_exit()
        expect(status == 0, "Quit ends with status 0, not %r" % status, t)


def second_is_refused(second, directory, term, what):
    with Tmux(second, term=term, cwd=directory) as t:
        t.wait_for(LOCKED)
        t.send("Space")
        status = t.wait_exit()
        expect(status == 1, "%s: status %r after the lock error, not 1" % (what, status), t)


def locks(ledger, extrarep, directory, term):
    # extrarep while ledger runs: refused; the ledger then posts and quits.
    count = len(ledger_records(directory))
    with Tmux(ledger, term=term, cwd=directory) as first:
        first.wait_for(MAIN)
        second_is_refused(extrarep, directory, term, "extrarep beside ledger")
        first.send("3", "Enter")
        first.wait_for("POST CASH TO LEDGERS")
        type_fields(first, (("LOCK01", False), ("1", True), ("600", False), ("050393", False),
                            ("01", False), ("After the lock", True), ("", True), ("7.00", False)))
        first.wait_for("Do you want to post entries")
        first.send("y")
        first.wait_for("Do you want to post more entries")
        first.send("n")
        first.wait_for(MAIN)
        first.send("Q", "Enter")
        status = first.wait_exit()
        expect(status == 0, "the first ledger's Quit: status %r" % status, first)
    new = [r[:2] for r in ledger_records(directory)[count:]]
    expect(new == [("LOCK01", 600), ("LOCK01", 1)], "posted after the lock: %r" % new)

    # ledger while extrarep runs: refused; extrarep then prints and leaves.
    with Tmux(extrarep, term=term, cwd=directory) as first:
        first.wait_for(EXTRA_MENU)
        second_is_refused(ledger, directory, term, "ledger beside extrarep")
        run_report(first, EXTRA, directory, "6", "BALANCE SHEET", True)
        first.send("Escape")
        status = first.wait_exit()
        expect(status == 0, "extrarep left with Esc: status %r" % status, first)


def main():
    ledger, extrarep, books, term = sys.argv[1:5]
    with scratch("plaxon-walk-tmux-") as work:
        directory = make_books(books, os.path.join(work, "books"), "demo")
        walk_menus(ledger, directory, term)
        walk_ledger(ledger, directory, term)
        walk_extrarep(extrarep, directory, term)
        locks(ledger, extrarep, directory, term)
        expect_books_check(books, directory)


if __name__ == "__main__":
    run(main)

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
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))

from tmux_harness import Tmux, expect, make_books as new_books, run, scratch  # noqa: E402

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


def make_books(books, dir_):
    new_books(books, dir_)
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


def open_report(t, key):
    """From the main menu, the report of reports-menu item `key` to the
    screen, past its settings screen."""
    t.wait_for(MAIN)
    t.send("R", "Enter")
    t.wait_for(REPORTS)
    t.send(key, "Enter")
    t.wait_for(SETTINGS)
    t.send("X")


def leave_after_report(t, what):
    """Once the report is over: Esc on the reports menu and on the main
    menu, which ends the program with status 0."""
    t.wait_for(REPORTS)
    t.send("Escape")
    t.wait_for(MAIN)
    t.send("Escape")
    expect(t.wait_exit() == 0, "%s: Esc Esc ends with status 0" % what, t)


def dos_style(ledger, dir_, key):
    """The report of reports-menu item `key` as text: Esc answers every stop,
    then leaves the reports menu and the main menu."""
    with open(os.path.join(dir_, "keys.in"), "wb") as f:
        f.write(("R\r%s\rX" % key).encode() + b"\x1b" * 200)
    with Tmux(ledger, cwd=dir_, shell_tail="< keys.in > report.txt") as t:
        expect(t.wait_exit() == 0, "the redirected run of %s ends with status 0" % key, t)
    with open(os.path.join(dir_, "report.txt"), "rb") as f:
        return f.read().decode("cp437").split("\r\n")


def untimed(rows):
    """The rows with the time of day of a dated header blanked out: the text
    and the screen come from two runs, seconds apart."""
    return [re.sub(r"\b\d\d:\d\d:\d\d\b", "hh:mm:ss", r) for r in rows]


def screen_rows(line, width=80):
    """The rows a line of the text takes on the screen: the console wraps at
    the edge, so a line of exactly the width is followed by an empty row, as
    on DOS."""
    rows = [line[i:i + width].rstrip() for i in range(0, len(line), width)] or [""]
    if line and len(line) % width == 0:
        rows.append("")
    return rows


def on_the_screen(t, lines, stop, what):
    """Answers each stop of the report `lines` in turn, checking that the
    screen ends with the lines up to it; then the end prompt. `stop` is the
    prompt of the stops, or a tuple of them. A report that goes on writing
    on the line of a stop after it (as the nominal summary does when a page
    breaks inside a line) shows only the prompt there while it waits."""
    prompts = (stop,) if isinstance(stop, str) else tuple(stop)

    def at_stop(line):
        """The line as the screen shows it while the report waits there."""
        if line == END:
            return END
        return next((p for p in prompts if line.startswith(p)), None)

    stops = [i for i, line in enumerate(lines) if at_stop(line)]
    expect(stops and lines[stops[-1]] == END, what + ": the report ends with the last prompt")
    for n, at in enumerate(stops):
        prompt = at_stop(lines[at]).rstrip()
        t.wait_for(lambda s: last_line(s) == prompt)
        shown = [r.rstrip() for r in t.screen()]
        last = max(i for i, r in enumerate(shown) if r)
        rows = [r for line in lines[max(0, at - last):at] for r in screen_rows(line)]
        seen = rows[len(rows) - min(len(rows), last):] + [prompt]
        expect(untimed(shown[last + 1 - len(seen):last + 1]) == untimed(seen),
               "%s, stop %d:\n%s" % (what, n + 1, "\n".join(seen)), t)
        t.send("Enter")


def main():
    ledger, books = sys.argv[1], sys.argv[2]
    with scratch("plaxon-reports-tmux-") as work:
        dir_ = os.path.join(work, "books")
        make_books(books, dir_)
        expected = report_lines()
        with Tmux(ledger, cwd=dir_) as t:
            open_report(t, "9")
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
                open_report(t, key)
                on_the_screen(t, lines, stop, "report " + key)
                leave_after_report(t, "report " + key)


if __name__ == "__main__":
    run(main)

"""Every key of the program's list, sent by tmux, arrives as its DOS code.

usage: keys_test.py KEYECHO TERM
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Tmux, TmuxError, skip_unless_tmux  # noqa: E402

ALT_SCAN = {c: s for s, c in enumerate("QWERTYUIOP", 0x10)}
ALT_SCAN.update({c: s for s, c in enumerate("ASDFGHJKL", 0x1E)})
ALT_SCAN.update({c: s for s, c in enumerate("ZXCVBNM", 0x2C)})

# (how to send it, expected DOS code); a str is a tmux key name, bytes are raw.
CASES = [
    ("a", ord("a")), ("Z", ord("Z")), ("5", ord("5")), ("Space", 32), ("~", ord("~")),
    ("Enter", 13), (b"\n", 13), ("Tab", 9), ("BTab", 0x0F00),
    ("BSpace", 8), ("C-h", 8), ("Escape", 27),
    ("Up", 0x4800), ("Down", 0x5000), ("Left", 0x4B00), ("Right", 0x4D00),
    ("Home", 0x4700), ("End", 0x4F00), ("PPage", 0x4900), ("NPage", 0x5100),
    ("IC", 0x5200), ("DC", 0x5300), ("C-Home", 0x7700), ("C-End", 0x7500),
]
CASES += [("F%d" % n, (0x3B + n - 1) << 8) for n in range(1, 11)]
CASES += [("C-" + c, ord(c) - ord("a") + 1) for c in "abcdefgnqrsvwxyz"]
CASES += [("M-" + c.lower(), ALT_SCAN[c] << 8) for c in sorted(ALT_SCAN)]
CASES += [
    # Typed non-ASCII letters come back as code page 437.
    ("ñ", 0xA4), ("£", 0x9C), ("é", 0x82), ("ß", 0xE1),
    # Forms of other terminals, sent raw: the Linux console, rxvt, and
    # xterm's eight-bit Meta.
    (b"\x1b[[A", 0x3B00), (b"\x1b[[E", 0x3F00), (b"\x1b\t", 0x0F00),
    (b"\x1b[7~", 0x4700), (b"\x1b[8~", 0x4F00), (b"\x1b[7^", 0x7700), (b"\x1b[8^", 0x7500),
    (b"\x1b[11~", 0x3B00), (b"\x1bOA", 0x4800), (b"\x1b[1;5H", 0x7700), (b"\x1b[1~", 0x4700),
]


def main():
    keyecho, term = sys.argv[1], sys.argv[2]
    failures = []
    with Tmux([keyecho], term=term) as t:
        t.wait_for("Press keys")
        count = 0
        for how, code in CASES:
            if isinstance(how, bytes):
                t.send_bytes(how)
            elif len(how) == 1 and ord(how) > 127:
                t.send_text(how)
            else:
                t.send(how)
            count += 1
            want = "last key: %04X count %d" % (code, count)
            try:
                # Waiting for each key to show before sending the next also
                # keeps Esc apart from what follows for longer than the delay.
                t.wait_for(re.compile(r"last key: \w+ count %d\b" % count))
            except TmuxError as e:
                failures.append("%r: nothing arrived (%s)" % (how, str(e).splitlines()[0]))
                break
            row = t.screen()[2]
            if not re.search(re.escape(want) + r"\b", row):
                failures.append("%r: expected %04X, got %s" % (how, code, row.strip()))
        # A character outside code page 437 gives no key at all.
        t.send_text("€")
        t.send("x")
        count += 1
        t.wait_for(re.compile(r"last key: \w+ count %d\b" % count))
        if "last key: 0078 count %d" % count not in t.screen()[2]:
            failures.append("euro sign gave a key: " + t.screen()[2].strip())
        # Ctrl-X q ends the program; the terminal is given back.
        t.send("C-x")
        t.send("q")
        status = t.wait_exit()
        if status != 0:
            failures.append("keyecho ended with status %s" % status)
        if t.pane("#{alternate_on}") != "0":
            failures.append("the alternate screen is still on")
        if t.pane("#{cursor_flag}") != "1":
            failures.append("the cursor is still hidden")
        if "keyecho done" not in t.text():
            failures.append("output after the end is not on the main screen:\n" + t.text())
    for f in failures:
        print("FAIL", term, f)
    print("%s: %d cases, %d failures" % (term, len(CASES) + 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    skip_unless_tmux()
    sys.exit(main())

"""The toolkit through the real terminal backend under tmux: a menu, a
message box, a form and the browse and edit screen, each compared cell by
cell (characters and colours) with the video memory the program drew.

usage: toolkit_demo_test.py TOOLKIT_DEMO
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Tmux, TmuxError, dump_mismatches, skip_unless_tmux  # noqa: E402

failures = []
compared = []


def matches_memory(t, dump, what):
    """Dumps video memory (F10) and compares the pane with it."""
    problems = dump_mismatches(t, dump, what)
    if problems:
        failures.append("%s: %d cells differ, first: %s" % (what, len(problems), problems[:5]))
    else:
        compared.append(what)


def walk(term):
    with Tmux([sys.argv[1], "video.dump"], term=term) as t:
        dump = os.path.join(t.cwd, "video.dump")
        t.wait_for("Toolkit demo")
        matches_memory(t, dump, term + " menu")

        t.send("2")
        t.wait_for("Reads a form of three fields")
        matches_memory(t, dump, term + " menu moved by hot key")

        t.send("1", "Enter")
        t.wait_for("This is a message box.")
        matches_memory(t, dump, term + " message box")
        t.send("x")
        t.wait_for(lambda s: "This is a message box." not in s and "Toolkit demo" in s)

        t.send("2", "Enter")
        t.wait_for("═ Entry form ═")
        t.wait_for("Type a name")
        matches_memory(t, dump, term + " form")
        t.send("Enter")
        t.wait_for("The date as DD/MM/YY")
        matches_memory(t, dump, term + " form, second field")
        t.send("Escape")
        t.wait_for(lambda s: "═ Entry form ═" not in s and "Toolkit demo" in s)

        t.send("3", "Enter")
        t.wait_for("Edit a demo record")
        matches_memory(t, dump, term + " edit screen")
        t.send("Z")
        t.wait_for("Browse the demo table")
        t.wait_for("Carrots")
        matches_memory(t, dump, term + " browse screen")
        t.send("H")
        t.wait_for("Display this help screen")
        matches_memory(t, dump, term + " help box over the browse screen")
        t.send("Escape")
        t.wait_for(lambda s: "Display this help screen" not in s)
        t.send("X")
        t.wait_for("Toolkit demo")

        t.send("Q", "Enter")
        status = t.wait_exit()
        if status != 0:
            failures.append("%s: toolkit_demo ended with status %s" % (term, status))
        if t.pane("#{alternate_on}") != "0":
            failures.append(term + ": alternate screen left on")


def main():
    for term in ("tmux-256color", "xterm-256color", "screen"):
        try:
            walk(term)
        except TmuxError as e:
            failures.append("%s: %s" % (term, e))
    for f in failures:
        print("FAIL", f)
    print("%d screens matched video memory, %d failures" % (len(compared), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    skip_unless_tmux()
    sys.exit(main())

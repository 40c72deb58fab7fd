"""The terminal backend under tmux: what the pane shows is video memory,
cell for cell and colour for colour; a terminal below 80x25 gets a notice,
keys typed behind it are dropped with a bell, and the screen comes back when
it grows; stop, continue and termination leave the
terminal as it was.

usage: screen_test.py KEYECHO
"""

import os
import re
import shutil
import signal
import tempfile
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Tmux, dump_mismatches, skip_unless_tmux  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def make_dir_with(name, data):
    d = tempfile.mkdtemp(prefix="plaxon-term-")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)
    return d


def dump_matches(t, dump, what):
    problems = dump_mismatches(t, dump, what)
    return check(not problems, "%s: %d cells differ, first: %s" % (what, len(problems), problems[:5]))


def main():
    keyecho = sys.argv[1]
    for term in ("xterm-256color", "tmux-256color", "screen"):
        with Tmux([keyecho, "video.dump"], term=term) as t:
            dump = os.path.join(t.cwd, "video.dump")
            t.wait_for("Press keys")
            dump_matches(t, dump, term + " at start")

            # Too small: the notice, and keys typed behind it are dropped
            # with a bell. Big again: the screen, drawn whole, and keys reach
            # the program again (F10 of the first dump was key 1).
            t.resize(60, 20)
            t.wait_for("Please enlarge")
            check(t.pane("#{window_bell_flag}") == "0", term + ": a bell before any key was dropped")
            t.send_text("ab")
            t.wait_until(lambda: t.pane("#{window_bell_flag}") == "1", what="a bell for keys behind the notice")
            t.resize(100, 30)
            t.wait_for("Press keys")
            t.send_text("c")
            shown = t.wait_for("last key: 0063")
            check(re.search(r"last key: 0063 count 2\b", shown),
                  term + ": keys behind the notice reached the program:\n" + shown)
            dump_matches(t, dump, term + " after growing")
            rows = t.screen()
            check(all(len(r.rstrip()) <= 80 for r in rows), "text beyond column 80")
            check(all(not r.strip() for r in rows[25:]), "text below row 25")
            t.resize(80, 25)

            # Stop gives the terminal back; continue takes it and repaints.
            pid = t.program_pid()
            os.kill(pid, signal.SIGTSTP)
            t.wait_until(lambda: t.pane("#{alternate_on}") == "0", what="main screen on stop")
            check(t.pane("#{cursor_flag}") == "1", "cursor hidden while stopped")
            os.kill(pid, signal.SIGCONT)
            t.wait_until(lambda: t.pane("#{alternate_on}") == "1", what="alternate screen on continue")
            t.wait_for("Press keys")
            t.send("a")
            t.wait_for("last key: 0061")
            dump_matches(t, dump, term + " after stop and continue")

            # Termination by a signal restores the terminal too.
            os.kill(pid, signal.SIGTERM)
            status = t.wait_exit()
            check(status == 128 + signal.SIGTERM, "status after SIGTERM: %s" % status)
            check(t.pane("#{alternate_on}") == "0", "alternate screen left on after SIGTERM")
            check(t.pane("#{cursor_flag}") == "1", "cursor left hidden after SIGTERM")

    # A fatal signal likewise; a hang-up is the end of the keyboard's input
    # (status 2), the program ending as it does at the end of a key file.
    for sig, expected in ((signal.SIGSEGV, 128 + signal.SIGSEGV), (signal.SIGHUP, 2),
                          (signal.SIGINT, 128 + signal.SIGINT)):
        with Tmux([keyecho], term="tmux-256color") as t:
            t.wait_for("Press keys")
            os.kill(t.program_pid(), sig)
            status = t.wait_exit()
            check(status == expected, "status after %s: %s" % (sig.name, status))
            check(t.pane("#{alternate_on}") == "0", "alternate screen left on after " + sig.name)
            check(t.pane("#{cursor_flag}") == "1", "cursor left hidden after " + sig.name)

    # Keys from a file: the screen is still drawn on the terminal; at the end
    # of the file the program ends with status 2 and says why.
    keys_dir = make_dir_with("keys.in", b"ab\x00\x48")
    with Tmux([keyecho], shell_tail="< keys.in", cwd=keys_dir) as t:
        status = t.wait_exit()
        check(status == 2, "status at the end of redirected input: %s" % status)
        check("keyecho: end of keyboard input" in t.text(), "no end-of-input message:\n" + t.text())
        check(t.pane("#{alternate_on}") == "0", "alternate screen left on after the end of input")
    shutil.rmtree(keys_dir, ignore_errors=True)

    # Standard output to a file: the screen is on the terminal all the same.
    out_dir = make_dir_with("out.txt", b"")
    with Tmux([keyecho], shell_tail="> out.txt", cwd=out_dir) as t:
        t.wait_for("Press keys")
        t.send("C-x")
        t.send("q")
        check(t.wait_exit() == 0, "keyecho with redirected output did not end cleanly")
        with open(os.path.join(out_dir, "out.txt")) as f:
            check("keyecho done" in f.read(), "standard output did not go to the file")
    shutil.rmtree(out_dir, ignore_errors=True)

    for f in failures:
        print("FAIL", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    skip_unless_tmux()
    sys.exit(main())

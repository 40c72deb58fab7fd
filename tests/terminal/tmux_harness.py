"""A small harness for driving a program under tmux, standard library only.

    with Tmux("./keyecho", term="tmux-256color") as t:
        t.send("F1")
        t.wait_for("last key: 3B00")
        rows = t.screen()           # 25 strings of the pane's text
        cells = t.cells()           # 25 rows of (char, fg, bg, blink, bold)

A test of a program on books runs in a scratch folder of its own:

    def main():
        with scratch("plaxon-x-tmux-") as work:
            directory = make_books(books, os.path.join(work, "books"), "demo")
            ...
            expect_books_check(books, directory)

    if __name__ == "__main__":
        run(main)

Each session gets its own server socket in a fresh temporary directory, so
tests never meet a user's tmux or each other. Screens are polled until the
expected text shows, with a timeout, never slept on. The timeouts are
generous (a busy or slow machine, a sanitizer build): a wait that succeeds
ends at once, so only a failing test pays for them.
"""

import contextlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time


EXIT_MARK = "[program exit status "
# How long a wait for the screen or the program goes on before it fails.
WAIT_SECONDS = 30.0
# The exit status by which a test script tells ctest it was skipped.
SKIPPED = 77


def skip_unless_tmux():
    """Ends the script as skipped, saying why, when tmux is not installed."""
    if shutil.which("tmux") is None:
        print("skipped: tmux is not installed")
        sys.exit(SKIPPED)


class TmuxError(AssertionError):
    pass


def expect(condition, message, t=None):
    """Fails the test with `message` (and the pane's text, given `t`)."""
    if not condition:
        raise AssertionError(message + ("\n" + t.text() if t else ""))


def run(main):
    """A test script's start: skipped without tmux; "ok" once `main` has
    returned without failing."""
    skip_unless_tmux()
    main()
    print("ok")
    sys.exit(0)


@contextlib.contextmanager
def scratch(prefix):
    """A fresh temporary folder, removed with all in it at the end."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        yield work
    finally:
        shutil.rmtree(work, ignore_errors=True)


def make_books(books, directory, how="new"):
    """New (or demo) books made by the books tool in `directory`."""
    subprocess.run([books, how, directory], check=True, stdout=subprocess.DEVNULL)
    return directory


def expect_books_check(books, directory, what="books check"):
    """The books tool finds every table and index in `directory` sound."""
    check = subprocess.run([books, "check", directory], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    expect(check.returncode == 0, what + ": " + check.stdout.decode())


class Tmux:
    def __init__(self, command, term="tmux-256color", width=80, height=25, cwd=None, env=None,
                 shell_tail=""):
        """`command` is an argv list (or one program); `shell_tail` is added
        to the shell's command line as it is, for redirections."""
        self.dir = tempfile.mkdtemp(prefix="plaxon-tmux-")
        self.sock = os.path.join(self.dir, "sock")
        self.cwd = cwd or self.dir
        assignments = {"TERM": term}
        assignments.update(env or {})
        prefix = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in assignments.items())
        argv = list(command) if isinstance(command, (list, tuple)) else [command]
        if "/" in argv[0]:
            argv[0] = os.path.abspath(argv[0])
        # The shell stays behind the program and reports its exit status on
        # the terminal the program gave back, where the test can see it and
        # check the terminal's modes.
        shell = "cd %s && %s %s %s; s=$?; echo; echo \"%s$s]\"; exec sleep 86400" % (
            shlex.quote(self.cwd), prefix, " ".join(shlex.quote(a) for a in argv), shell_tail,
            EXIT_MARK)
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), shell)

    # -- plumbing -----------------------------------------------------------
    def tmux(self, *args, check=True):
        # The pane's command line is for /bin/sh, whatever the caller's login
        # shell is.
        result = subprocess.run(["tmux", "-S", self.sock, "-f", "/dev/null"] + list(args),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(os.environ, SHELL="/bin/sh"))
        if check and result.returncode != 0:
            raise TmuxError("tmux %s failed: %s" % (" ".join(args), result.stderr.decode()))
        return result.stdout.decode("utf-8", "replace")

    def close(self):
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- keys ---------------------------------------------------------------
    def send(self, *keys):
        """Keys by tmux name (F1, C-Home, BTab, M-x, PPage, IC, DC, Escape)."""
        self.tmux("send-keys", "-t", "0", *keys)

    def send_text(self, text):
        self.tmux("send-keys", "-t", "0", "-l", text)

    def send_bytes(self, data):
        """Raw bytes, exactly as given."""
        self.tmux("send-keys", "-t", "0", "-H", *("%02x" % b for b in data))

    # -- the pane -----------------------------------------------------------
    def resize(self, width, height):
        self.tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(height))

    def pane(self, fmt):
        return self.tmux("display-message", "-p", "-t", "0", fmt).strip()

    def program_pid(self):
        """The pid of the program the pane's shell runs."""
        shell = self.pane("#{pane_pid}")
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            try:
                with open("/proc/%s/task/%s/children" % (shell, shell)) as f:
                    kids = f.read().split()
                if kids:
                    return int(kids[0])
            except OSError:
                pass
            time.sleep(0.02)
        raise TmuxError("the program's process not found")

    def exit_status(self):
        """The program's exit status once it has ended, else None."""
        m = re.search(re.escape(EXIT_MARK) + r"(\d+)\]", self.text())
        return int(m.group(1)) if m else None

    def wait_exit(self, timeout=None):
        self.wait_for(lambda s: EXIT_MARK in s, timeout)
        return self.exit_status()

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "0")

    def screen(self):
        """The pane's rows, each padded with blanks to the pane's width."""
        width = int(self.pane("#{pane_width}"))
        height = int(self.pane("#{pane_height}"))
        rows = self.text().split("\n")[:height]
        rows += [""] * (height - len(rows))
        return [r.ljust(width) for r in rows]

    def wait_for(self, expected, timeout=None):
        """Polls until `expected` (text, regex or predicate on the text) shows."""
        if isinstance(expected, str):
            test = lambda s: expected in s
        elif isinstance(expected, re.Pattern):
            test = lambda s: expected.search(s) is not None
        else:
            test = expected
        deadline = time.monotonic() + (WAIT_SECONDS if timeout is None else timeout)
        while True:
            s = self.text()
            if test(s):
                return s
            if time.monotonic() > deadline:
                raise TmuxError("timed out waiting for %r; the pane shows:\n%s" % (expected, s))
            time.sleep(0.02)

    def wait_until(self, predicate, timeout=None, what="condition"):
        deadline = time.monotonic() + (WAIT_SECONDS if timeout is None else timeout)
        while not predicate():
            if time.monotonic() > deadline:
                raise TmuxError("timed out waiting for " + what)
            time.sleep(0.02)

    def cells(self):
        """The pane as rows of cells (char, fg, bg, blink, bold) from capture-pane -e.

        Colours are numbers 0-15 in ANSI order (bright = 8-15), or None for
        the terminal's default."""
        raw = self.tmux("capture-pane", "-p", "-e", "-t", "0")
        return [parse_sgr_row(line) for line in raw.split("\n")]


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def colours_at(t, r, c, cells=None):
    """(fg, bg, blink) of a pane cell, tmux's defaults read as grey on black."""
    ch, fg, bg, blink, bold = (cells or t.cells())[r][c]
    return (7 if fg is None else fg, 0 if bg is None else bg, blink)


def settled(t, previous, quiet=0.3):
    """The pane once it has changed from `previous` and then held still for
    `quiet` seconds (a screen the program has finished drawing)."""
    t.wait_for(lambda s: s != previous)
    last = t.text()
    while True:
        time.sleep(quiet)
        now = t.text()
        if now == last:
            return now
        last = now


def type_fields(t, fields):
    """Types (text, then Enter?) pairs into a form, field by field."""
    for text, enter in fields:
        if text:
            t.send_text(text)
        if enter:
            t.send("Enter")


def parse_sgr_row(line):
    """A line of capture-pane -e output as cells; each line starts from defaults."""
    fg = bg = None
    blink = bold = False
    cells = []
    pos = 0
    while pos < len(line):
        m = _SGR.match(line, pos)
        if m:
            params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] if m.group(1) else [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg = bg = None
                    blink = bold = False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 5:
                    blink = True
                elif p == 25:
                    blink = False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif p == 39:
                    fg = None
                elif 40 <= p <= 47:
                    bg = p - 40
                elif p == 49:
                    bg = None
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                    if p == 38:
                        fg = params[i + 2]
                    else:
                        bg = params[i + 2]
                    i += 2
                i += 1
            pos = m.end()
            continue
        if line[pos] == "\x1b":  # some other sequence: skip it whole
            m2 = re.match(r"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b.", line[pos:])
            pos += len(m2.group(0)) if m2 else 1
            continue
        cells.append((line[pos], fg, bg, blink, bold))
        pos += 1
    return cells


# PC colour numbers to ANSI ones: swap bits 0 and 2.
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def expected_colours(attr):
    """(fg, bg, blink) that the renderer should produce for a PC attribute."""
    fg = attr & 15
    ansi_fg = PC_TO_ANSI[fg & 7] + (8 if fg & 8 else 0)
    return ansi_fg, PC_TO_ANSI[(attr >> 4) & 7], bool(attr & 128)


def read_video_dump(path):
    """A dump written by video_dump.cpp: 25 (text, [attributes]) rows."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    rows = []
    for r in range(25):
        text = lines[2 * r]
        attrs = [int(lines[2 * r + 1][2 * c:2 * c + 2], 16) for c in range(80)]
        rows.append((text, attrs))
    return rows


def compare_with_dump(tmux, dump_path):
    """Mismatches between the tmux pane and a video memory dump, as strings."""
    rows = read_video_dump(dump_path)
    pane = tmux.cells()
    problems = []
    for r, (text, attrs) in enumerate(rows):
        got = pane[r] if r < len(pane) else []
        for c in range(80):
            ch = got[c][0] if c < len(got) else " "
            fg, bg, blink = colours_at(tmux, r, c, pane) if c < len(got) else (7, 0, False)
            if ch != text[c] or (fg, bg, blink) != expected_colours(attrs[c]):
                problems.append("row %d col %d: pane %r fg %s bg %s blink %s, memory %r attr %02X"
                                % (r, c, ch, fg, bg, blink, text[c], attrs[c]))
    return problems


def dump_mismatches(t, dump, what):
    """Has the program dump its video memory (F10) to `dump` and compares the
    pane with it until they agree: the mismatches left, none when they do.
    The dump is taken before the screen is drawn again: the draw may land
    after it."""
    if os.path.exists(dump):
        os.remove(dump)
    t.send("F10")
    t.wait_until(lambda: os.path.exists(dump), what="the video memory dump for " + what)
    problems = []
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        problems = compare_with_dump(t, dump)
        if not problems:
            return []
        time.sleep(0.05)
    return problems

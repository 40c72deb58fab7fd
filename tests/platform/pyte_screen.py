"""Feeds a file of terminal output to the pyte terminal model and prints the
resulting screen, one cell a line:  ROW COL CODEPOINT FG BG BOLD BLINK
then a last line:  cursor ROW COL HIDDEN

pyte keeps no blink flag, so SGR 5 and 25 are recorded in the (otherwise
unused) strikethrough flag.

usage: /usr/bin/python3 pyte_screen.py FILE [COLUMNS ROWS]
"""

import sys

import pyte


class BlinkScreen(pyte.Screen):
    def select_graphic_rendition(self, *attrs, **kwargs):
        super().select_graphic_rendition(*attrs, **kwargs)
        blink = None
        for a in attrs:
            if a == 0 or a == 25:
                blink = False
            elif a == 5:
                blink = True
        if blink is not None:
            self.cursor.attrs = self.cursor.attrs._replace(strikethrough=blink)


def main():
    path = sys.argv[1]
    columns = int(sys.argv[2]) if len(sys.argv) > 2 else 80
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 25
    screen = BlinkScreen(columns, rows)
    stream = pyte.ByteStream(screen)
    with open(path, "rb") as f:
        stream.feed(f.read())
    out = []
    for r in range(rows):
        line = screen.buffer[r]
        for c in range(columns):
            ch = line[c]
            cp = ord(ch.data) if ch.data else 0
            out.append("%d %d %X %s %s %d %d" % (r, c, cp, ch.fg, ch.bg, ch.bold, ch.strikethrough))
    out.append("cursor %d %d %d" % (screen.cursor.y, screen.cursor.x, screen.cursor.hidden))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

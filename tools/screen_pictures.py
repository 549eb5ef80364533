#!/usr/bin/python3
"""Draws the program's screens as SVG pictures, from the program itself.

Runs the built program in a pseudo-terminal with a scripted session, lays its
UTF-8 output out in an 80-column terminal emulator (Debian's python3-pyte),
and writes one picture for each screen into the output folder, and one
animated picture of a short session, typing included (session.svg):

    /usr/bin/python3 tools/screen_pictures.py --program build/mirokante --out docs/screens

Every glyph is placed at its own cell, two cells for a wide character, so the
layout does not depend on the viewer's font. The same program always gives
the same bytes."""
import argparse
import os
import pathlib
import pty
import subprocess
import sys
from html import escape

import pyte
import pyte.screens

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))
import expected_screens as model  # noqa: E402
from harness import (ended_or_reading, read_until, terminal_environment,  # noqa: E402
                     wide_on_a_japanese_console)

COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT, BASELINE, FONT_SIZE, MARGIN = 9, 20, 15, 16, 12
FONTS = "'Noto Sans Mono CJK JP', 'Noto Sans CJK JP', 'MS Gothic', 'Osaka-Mono', monospace"
BACKGROUND = "#0c0c0c"
# The colours of a Windows console (its default scheme), as pyte names them.
PALETTE = {
    "default": "#cccccc", "black": "#0c0c0c", "red": "#c50f1f", "green": "#13a10e",
    "brown": "#c19c00", "blue": "#0037da", "magenta": "#881798", "cyan": "#3a96dd",
    "white": "#cccccc",
}
# The longest a screen may take; the wait ends sooner once the program waits
# for input.
TIMEOUT = 20.0

def console_width(character):
    """Columns on a Japanese console (harness.wide_on_a_japanese_console),
    the terminal's own count for the others (none for a combining mark)."""
    return 2 if wide_on_a_japanese_console(character) else terminal_width(character)


terminal_width = pyte.screens.wcwidth
pyte.screens.wcwidth = console_width


class Session:
    def __init__(self, program):
        self.primary, secondary = pty.openpty()
        self.process = subprocess.Popen(program, stdin=secondary, stdout=secondary,
                                        stderr=secondary, env=terminal_environment(),
                                        close_fds=True)
        os.close(secondary)
        self.shown = b""
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)

    def type(self, line):
        os.write(self.primary, (line + "\r").encode("ascii"))

    def press(self, key):
        """Types one key and waits for the terminal to show it."""
        os.write(self.primary, key.encode("ascii"))
        if key != "\r":
            self.wait_for_end(key, echo=True)

    def wait_for_end(self, tail, echo=False):
        """Waits until the output ends with `tail`: the program's, or the
        terminal's echo of a key (which comes whatever the program does)."""
        wanted = tail.encode("utf-8")
        came = read_until(self.primary,
                          lambda got: (self.shown + got).replace(b"\r", b"").endswith(wanted),
                          TIMEOUT, None if echo else ended_or_reading(self.process))
        self.shown += came
        self.stream.feed(came)
        if not self.shown.replace(b"\r", b"").endswith(wanted):
            raise SystemExit(f"the program waits for input or has ended, and what it showed "
                             f"does not end with {tail!r}:\n{self.shown[-300:].decode(errors='replace')}")

    def finish(self):
        status = self.process.wait(timeout=TIMEOUT)
        os.close(self.primary)
        if status != 0:
            raise SystemExit(f"the program ended with status {status}")


def glyphs_of(screen):
    """The screen's characters as SVG elements, each at its own cell."""
    parts = []
    for row in range(ROWS):
        line = screen.buffer[row]
        y = MARGIN + row * CELL_HEIGHT
        colour = None
        for column in range(COLUMNS):
            cell = line[column]
            x = MARGIN + column * CELL_WIDTH
            if cell.bg != "default":
                parts.append(f'<rect x="{x}" y="{y}" width="{CELL_WIDTH}" height="{CELL_HEIGHT}" '
                             f'fill="{PALETTE.get(cell.bg, BACKGROUND)}"/>')
            if cell.data in ("", " ", "\u3000"):
                continue
            # One element a glyph, at its own cell; a group a colour.
            cell_colour = cell.fg if cell.fg in PALETTE else "default"
            if cell_colour != colour:
                if colour is not None:
                    parts.append("</g>")
                parts.append(f'<g fill="{PALETTE[cell_colour]}">')
                colour = cell_colour
            parts.append(f'<text x="{x}" y="{y + BASELINE}">{escape(cell.data)}</text>')
        if colour is not None:
            parts.append("</g>")
    return parts


def svg_document(body, style=None):
    width = COLUMNS * CELL_WIDTH + 2 * MARGIN
    height = ROWS * CELL_HEIGHT + 2 * MARGIN
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">',
    ]
    if style:
        parts.append(f"<style>{style}</style>")
    parts += [
        f'<rect width="{width}" height="{height}" rx="6" fill="{BACKGROUND}"/>',
        f'<g font-family="{FONTS}" font-size="{FONT_SIZE}">',
        *body,
        "</g>",
        "</svg>",
        "",
    ]
    return "\n".join(parts)


def svg_of(screen):
    return svg_document(glyphs_of(screen))


def animation_of(frames):
    """One picture that shows the frames in turn, for ever; each frame is
    (screen glyphs, seconds shown). Viewers without CSS animation show the
    last frame."""
    total = sum(seconds for _, seconds in frames)
    style = [f".frame{{opacity:0;animation:{total:g}s step-end infinite}}"
             f".frame:last-of-type{{opacity:1}}"]
    body = []
    start = 0.0
    for number, (glyphs, seconds) in enumerate(frames):
        begin, end = 100 * start / total, 100 * (start + seconds) / total
        start += seconds
        keys = [f"0%{{opacity:{1 if begin == 0 else 0}}}", f"{begin:.3f}%{{opacity:1}}",
                f"{end:.3f}%{{opacity:0}}" if end < 100 else "100%{opacity:1}"]
        style.append(f"@keyframes f{number}{{{''.join(keys)}}}")
        body.append(f'<g class="frame" style="animation-name:f{number}">')
        body += glyphs
        body.append("</g>")
    return svg_document(body, "".join(style))


# The animated session: each step typed a key at a time, then its answer.
TYPING_SECONDS, SCREEN_SECONDS = 0.2, 2.0
SESSION = [
    (None, model.start_question),
    ("1", model.menu),
    ("3", model.obesity_height_prompt),
    ("170", model.weight_prompt),
    ("65", model.obesity_box(model.obesity_degree(170, 65)) + model.continue_prompt(2)),
    ("1", model.menu),
    ("0", model.quit_text),
]


def make_pictures(program):
    """The pictures of one scripted session, by name."""
    session = Session(program)
    pictures = {}
    try:
        for typed, tail, name in model.PICTURE_STEPS:
            if typed is not None:
                session.type(typed)
            session.wait_for_end(tail)
            if name is not None:
                pictures[name] = svg_of(session.screen)
        session.finish()
    finally:
        if session.process.poll() is None:
            session.process.kill()
    return pictures


def make_animation(program):
    """A whole short session as a person sees it: each key as it is typed,
    and each screen the program answers with."""
    session = Session(program)
    frames = []
    try:
        for typed, tail in SESSION:
            for key in typed or "":
                session.press(key)
                frames.append((glyphs_of(session.screen), TYPING_SECONDS))
            if typed is not None:
                session.press("\r")
            session.wait_for_end(tail)
            frames.append((glyphs_of(session.screen), SCREEN_SECONDS))
        session.finish()
    finally:
        if session.process.poll() is None:
            session.process.kill()
    return animation_of(frames)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, nargs="+", help="the built program")
    parser.add_argument("--out", required=True, help="the folder for the pictures")
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    for name, svg in make_pictures(args.program).items():
        (out / f"{name}.svg").write_text(svg, encoding="utf-8")
    (out / "session.svg").write_text(make_animation(args.program), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Drives the program in a real pseudo-terminal, as a person at a terminal
would: each answer is typed only once its prompt has appeared, and the
screens must come in UTF-8 with the banner and the information screens in
their colours and everything else in the terminal's own."""
import argparse
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from expected_screens import (E1, about, avg_box, banner, cont, height4, menu,  # noqa: E402
                              start, version)

CYAN = "\x1b[36m"
DARK_YELLOW = "\x1b[33m"
RESET = "\x1b[0m"
TIMEOUT = 20.0

# Each step: what is typed (None for nothing), then what must appear before
# anything more is typed.
STEPS = [
    (None, CYAN + banner + RESET + start),
    ("1", menu),
    ("11", DARK_YELLOW + version + RESET + cont(5)),
    ("1", menu),
    ("22", CYAN + about + RESET + cont(3)),
    ("1", menu),
    ("1", height4),
    ("170", avg_box(60) + cont(2)),
    ("1", menu),
    ("0", E1),
]


class Terminal:
    def __init__(self, command, env, console, encoding):
        self.encoding = encoding
        self.primary, secondary = pty.openpty()
        attributes = termios.tcgetattr(secondary)
        attributes[3] &= ~termios.ECHO  # what is typed is not part of the screens
        if console:
            # Enter reaches the console as typed, even before it has taken
            # over the terminal.
            attributes[0] &= ~termios.ICRNL
        termios.tcsetattr(secondary, termios.TCSANOW, attributes)
        self.process = subprocess.Popen(command, stdin=secondary, stdout=secondary,
                                        stderr=secondary, env=env, close_fds=True)
        os.close(secondary)
        self.pending = b""

    def expect(self, wanted):
        """Waits until `wanted` has arrived and checks it is exactly what came."""
        wanted_bytes = wanted.replace("\n", "\r\n").encode(self.encoding)
        deadline = time.monotonic() + TIMEOUT
        while len(self.pending) < len(wanted_bytes):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not self.read_some(remaining):
                break
        got, self.pending = self.pending[:len(wanted_bytes)], self.pending[len(wanted_bytes):]
        if got != wanted_bytes:
            at = next((i for i, (a, b) in enumerate(zip(got, wanted_bytes)) if a != b),
                      min(len(got), len(wanted_bytes)))
            raise AssertionError(
                f"screen differs at byte {at} (got {len(got)} of {len(wanted_bytes)}):\n"
                f"  got:      {got[max(0, at - 60):at + 60]!r}\n"
                f"  expected: {wanted_bytes[max(0, at - 60):at + 60]!r}")

    def read_some(self, timeout):
        ready, _, _ = select.select([self.primary], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.primary, 65536)
        except OSError:  # the program has ended and closed its side
            return False
        self.pending += chunk
        return bool(chunk)

    def expect_screen(self, wanted_so_far):
        """For a console that draws the screen its own way (Wine's): waits until
        the lines shown so far, with the colour of their visible characters,
        are those of `wanted_so_far`, and nothing more is shown."""
        wanted = screen_lines(wanted_so_far)
        deadline = time.monotonic() + TIMEOUT
        while screen_lines(self.pending.decode("utf-8", "replace")) != wanted:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not self.read_some(remaining):
                got = screen_lines(self.pending.decode("utf-8", "replace"))
                at = next((i for i, (a, b) in enumerate(zip(got[0], wanted[0])) if a != b),
                          min(len(got[0]), len(wanted[0])))
                raise AssertionError(
                    f"screen differs at line {at + 1} (got {len(got[0])} lines, "
                    f"expected {len(wanted[0])}):\n  got:      {got[0][at:at + 3]}\n"
                    f"  expected: {wanted[0][at:at + 3]}\n  got partial line: {got[1]!r}")

    def type(self, line):
        # Enter as a terminal sends it; the line discipline or the console
        # turns it into the line end the program reads.
        os.write(self.primary, (line + "\r").encode("ascii"))

    def finish(self, console_shown):
        status = self.process.wait(timeout=TIMEOUT)
        while self.read_some(0.2):
            pass
        if console_shown is not None:
            self.expect_screen(console_shown)
        elif self.pending:
            raise AssertionError(f"more output after the end: {self.pending[:200]!r}")
        if status != 0:
            raise AssertionError(f"exit status {status}, expected 0")


SGR = re.compile(r"\x1b\[([0-9;]*)m")
CURSOR_FORWARD = re.compile(r"\x1b\[([0-9]*)C")
OTHER_ESCAPE = re.compile(r"\x1b\[[?0-9;]*[A-Za-ln-z]")


def screen_lines(transcript):
    """The complete lines a transcript shows, each as its text without trailing
    blanks and the foreground colours of its visible characters, and what
    stands on the unfinished last line."""
    lines = []
    text, colours, colour = "", set(), None
    at = 0
    # A console may move the cursor on instead of writing blanks.
    transcript = CURSOR_FORWARD.sub(lambda m: " " * int(m.group(1) or 1), transcript)
    transcript = OTHER_ESCAPE.sub("", transcript).replace("\r", "")
    for match in list(SGR.finditer(transcript)) + [None]:
        end = match.start() if match else len(transcript)
        for character in transcript[at:end]:
            if character == "\n":
                lines.append((text.rstrip(" "), frozenset(colours)))
                text, colours = "", set()
                continue
            text += character
            if not character.isspace():
                colours.add(colour)
        if match:
            for parameter in match.group(1).split(";"):
                number = int(parameter) if parameter else 0
                if number == 0 or number == 39:
                    colour = None
                elif 30 <= number <= 37 or 90 <= number <= 97:
                    colour = number
            at = match.end()
    return lines, text.strip(" ")


# Terminals that asked for no colour get the same screens without escapes.
PLAIN_STEPS = [(None, banner + start), ("1", menu), ("11", version + cont(5)), ("0", menu),
               ("0", E1)]


# Wine's console drops a typed Ctrl+Z from the line, so the end of input at a
# console cannot be shown here; the piped sessions show it.
CONSOLE_STEPS = STEPS


def run_session(program, steps, console=False, encoding="utf-8", **variables):
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    env.update(variables)
    terminal = Terminal(program, env, console, encoding)
    shown = ""
    try:
        for typed, wanted in steps:
            if typed is not None:
                terminal.type(typed)
            if console:
                # The console itself echoes what is typed.
                shown += ("" if typed is None else typed + "\n") + wanted
                terminal.expect_screen(shown)
            else:
                terminal.expect(wanted)
        terminal.finish(shown if console else None)
    finally:
        if terminal.process.poll() is None:
            terminal.process.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, nargs="+")
    parser.add_argument("--console", action="store_true",
                        help="the program runs in a Windows console (under Wine), which "
                             "draws the screen and its colours its own way")
    args = parser.parse_args()
    if args.console:
        run_session(args.program, CONSOLE_STEPS, console=True)
    else:
        run_session(args.program, STEPS)
        run_session(args.program, PLAIN_STEPS, NO_COLOR="1")
        run_session(args.program, PLAIN_STEPS, TERM="dumb")
        with tempfile.TemporaryDirectory() as locales:
            # A terminal whose locale is Shift_JIS, or its superset
            # Shift_JIS X 0213, gets the bytes unchanged.
            shift_jis_locales = (("SHIFT_JIS", "ja_JP.SJIS"),
                                 ("SHIFT_JISX0213", "ja_JP.SHIFT_JISX0213"))
            for charmap, name in shift_jis_locales:
                subprocess.run(["localedef", "--no-warnings=ascii", "-f", charmap, "-i", "ja_JP",
                                os.path.join(locales, name)], check=True)
                run_session(args.program, STEPS, encoding="cp932", LOCPATH=locales, LANG=name,
                            LC_ALL=name)
        # Named Shift_JIS but not installed (no such locale anywhere): the
        # name still says what the terminal shows.
        with tempfile.TemporaryDirectory() as empty:
            for name in ("ja_JP.SJIS", "ja_JP.shift_jis", "ja_JP.932@x", "ja_JP.CP932"):
                run_session(args.program, STEPS, encoding="cp932", LOCPATH=empty, LANG=name,
                            LC_ALL="", LC_CTYPE="")
    print("the sessions in a terminal came out as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())

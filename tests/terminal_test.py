#!/usr/bin/env python3
"""Drives the program in a real pseudo-terminal, as a person at a terminal
would: each answer is typed only once its prompt has appeared, and the
screens must come in UTF-8 with the banner and the information screens in
their colours and everything else in the terminal's own."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from expected_screens import every_screen_steps  # noqa: E402

from harness import (program_options, first_difference, quiet_terminal, read_until, report,  # noqa: E402
                     screen_lines, terminal_environment)

RESET = "\x1b[0m"
TIMEOUT = 20.0


def in_ansi_colour(colour, screen):
    return f"\x1b[{colour}m" + screen + RESET


# Each step: what is typed (None for nothing), then what must appear before
# anything more is typed.
STEPS = every_screen_steps(in_ansi_colour)


class Terminal:
    def __init__(self, command, env, console, encoding):
        self.encoding = encoding
        # A console gets Enter as typed, even before it has taken over the
        # terminal.
        self.primary, secondary = quiet_terminal(keep_carriage_return=console)
        self.process = subprocess.Popen(command, stdin=secondary, stdout=secondary,
                                        stderr=secondary, env=env, close_fds=True)
        os.close(secondary)
        self.pending = b""

    def read_until(self, done, seconds=TIMEOUT):
        self.pending += read_until(self.primary, lambda got: done(self.pending + got), seconds)

    def expect(self, wanted):
        """Waits until `wanted` has arrived and checks it is exactly what came."""
        wanted_bytes = wanted.replace("\n", "\r\n").encode(self.encoding)
        self.read_until(lambda shown: len(shown) >= len(wanted_bytes))
        got, self.pending = self.pending[:len(wanted_bytes)], self.pending[len(wanted_bytes):]
        if got != wanted_bytes:
            raise AssertionError("screen " + first_difference(got, wanted_bytes, 60))

    def expect_screen(self, wanted_so_far):
        """For a console that draws the screen its own way (Wine's): waits until
        the lines shown so far, with the colour of their visible characters,
        are those of `wanted_so_far`, and nothing more is shown."""
        wanted = screen_lines(wanted_so_far)
        self.read_until(lambda shown: screen_lines(shown.decode("utf-8", "replace")) == wanted)
        got = screen_lines(self.pending.decode("utf-8", "replace"))
        if got != wanted:
            raise AssertionError(f"screen lines {first_difference(got[0], wanted[0], 2)}\n"
                                 f"  got partial line: {got[1]!r}")

    def type(self, line):
        # Enter as a terminal sends it; the line discipline or the console
        # turns it into the line end the program reads.
        os.write(self.primary, (line + "\r").encode("ascii"))

    def finish(self, console_shown):
        status = self.process.wait(timeout=TIMEOUT)
        self.read_until(lambda shown: False, 2)  # until the terminal's side closes
        if console_shown is not None:
            self.expect_screen(console_shown)
        elif self.pending:
            raise AssertionError(f"more output after the end: {self.pending[:200]!r}")
        if status != 0:
            raise AssertionError(f"exit status {status}, expected 0")


# Terminals that asked for no colour get the same screens without escapes.
PLAIN_STEPS = every_screen_steps()


# Wine's console drops a typed Ctrl+Z from the line, so the end of input at a
# console cannot be shown here; the piped sessions show it.
CONSOLE_STEPS = STEPS


def run_session(program, steps, console=False, encoding="utf-8", **variables):
    terminal = Terminal(program, terminal_environment(**variables), console, encoding)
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
    parser = program_options()
    parser.add_argument("--console", action="store_true",
                        help="the program runs in a Windows console (under Wine), which "
                             "draws the screen and its colours its own way")
    args = parser.parse_args()
    if args.console:
        run_session(args.program, CONSOLE_STEPS, console=True)
    else:
        run_session(args.program, STEPS)
        run_session(args.program, PLAIN_STEPS, NO_COLOR="1")
        # Set but empty, NO_COLOR asks for nothing.
        run_session(args.program, STEPS, NO_COLOR="")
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
    return report([], "the sessions in a terminal came out as expected")


if __name__ == "__main__":
    sys.exit(main())

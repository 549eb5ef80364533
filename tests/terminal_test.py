#!/usr/bin/env python3
"""Drives the program in a real pseudo-terminal, as a person at a terminal
would: each answer is typed only once its prompt has appeared, and the
screens must come in UTF-8 with the banner and the information screens in
their colours and everything else in the terminal's own."""
import fcntl
import os
import struct
import subprocess
import sys
import tempfile
import termios
import unittest

import harness
from expected_screens import every_screen_steps
from harness import (ended_or_quiet, ended_or_reading, first_difference, quiet_terminal,
                     read_until, screen_lines, terminal_environment)

RESET = "\x1b[0m"
# How long a screen may take at most; a test fails sooner once the program
# has ended or waits for input.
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
        self.secondary_name = os.ttyname(secondary)
        self.process = subprocess.Popen(command, stdin=secondary, stdout=secondary,
                                        stderr=secondary, env=env, close_fds=True)
        os.close(secondary)
        self.pending = b""
        # What a Windows program waits in cannot be seen from here.
        self.settled = ended_or_quiet(self.process) if console else ended_or_reading(self.process)

    def read_until(self, done, seconds=TIMEOUT):
        self.pending += read_until(self.primary, lambda got: done(self.pending + got), seconds,
                                   self.settled)

    def expect(self, wanted):
        """Waits until `wanted` has arrived and checks it is exactly what came."""
        wanted_bytes = wanted.replace("\n", "\r\n").encode(self.encoding)
        self.read_until(lambda shown: len(shown) >= len(wanted_bytes))
        got, self.pending = self.pending[:len(wanted_bytes)], self.pending[len(wanted_bytes):]
        if got != wanted_bytes:
            raise AssertionError("screen " + first_difference(got, wanted_bytes))

    def expect_screen(self, wanted_so_far):
        """For a console that draws the screen its own way (Wine's): waits until
        the lines shown so far, with the colour of their visible characters,
        are those of `wanted_so_far`, and nothing more is shown."""
        wanted = screen_lines(wanted_so_far)
        self.read_until(lambda shown: screen_lines(shown.decode("utf-8", "replace")) == wanted)
        got = screen_lines(self.pending.decode("utf-8", "replace"))
        if got != wanted:
            raise AssertionError(f"screen lines {first_difference(got[0], wanted[0])}\n"
                                 f"  got partial line: {got[1]!r}\n  {self.state()}")

    def state(self):
        """What the program and its terminal are doing, for a failure."""
        status = self.process.poll()
        try:
            mode = "canonical" if termios.tcgetattr(self.primary)[3] & termios.ICANON else "raw"
            side = os.open(self.secondary_name, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
            try:
                unread = struct.unpack("i", fcntl.ioctl(side, termios.TIOCINQ, b"\0" * 4))[0]
            finally:
                os.close(side)
        except OSError:
            mode, unread = "gone", 0
        return (f"the program {'is still running' if status is None else f'ended ({status})'}; "
                f"its terminal is {mode}, with {unread} typed bytes unread (a canonical terminal counts whole lines only); the last "
                f"text that came: {self.decoded(self.pending[-120:])}")

    def decoded(self, data):
        """Bytes of the terminal as the text it shows, for a failure."""
        return harness.readable(data.decode(self.encoding, "backslashreplace"))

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
            raise AssertionError(f"more output after the end: {self.decoded(self.pending[:200])}")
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
        # Waited for, so that a failing case leaves no process behind it.
        harness.ended(terminal.process, terminal.primary)


def shift_jis_locales(folder):
    """A terminal whose locale is Shift_JIS, or its superset Shift_JIS X
    0213: the locales made in `folder`, by name."""
    names = []
    for charmap, name in (("SHIFT_JIS", "ja_JP.SJIS"), ("SHIFT_JISX0213", "ja_JP.SHIFT_JISX0213")):
        subprocess.run(["localedef", "--no-warnings=ascii", "-f", charmap, "-i", "ja_JP",
                        os.path.join(folder, name)], check=True)
        names.append(name)
    return names


class TerminalSessions(unittest.TestCase):
    def setUp(self):
        if harness.options.console:
            self.skipTest("a Windows console is tested by test_console alone")

    def test_colours(self):
        run_session(harness.options.program, STEPS)

    def test_no_colour_asked_for(self):
        for variables in ({"NO_COLOR": "1"}, {"TERM": "dumb"}):
            with self.subTest(**variables):
                run_session(harness.options.program, PLAIN_STEPS, **variables)

    def test_empty_no_color_asks_for_nothing(self):
        run_session(harness.options.program, STEPS, NO_COLOR="")

    def test_shift_jis_locales_get_the_bytes_unchanged(self):
        with tempfile.TemporaryDirectory() as locales:
            for name in shift_jis_locales(locales):
                with self.subTest(name):
                    run_session(harness.options.program, STEPS, encoding="cp932",
                                LOCPATH=locales, LANG=name, LC_ALL=name)

    def test_shift_jis_named_but_not_installed(self):
        """No such locale anywhere: the name still says what the terminal
        shows."""
        with tempfile.TemporaryDirectory() as empty:
            for name in ("ja_JP.SJIS", "ja_JP.shift_jis", "ja_JP.932@x", "ja_JP.CP932"):
                with self.subTest(name):
                    run_session(harness.options.program, STEPS, encoding="cp932",
                                LOCPATH=empty, LANG=name, LC_ALL="", LC_CTYPE="")


class ConsoleSession(unittest.TestCase):
    def test_console(self):
        if not harness.options.console:
            self.skipTest("for a Windows program in a console (--console)")
        run_session(harness.options.program, CONSOLE_STEPS, console=True)


if __name__ == "__main__":
    parser = harness.program_options()
    parser.add_argument("--console", action="store_true",
                        help="the program runs in a Windows console (under Wine), which "
                             "draws the screen and its colours its own way")
    sys.exit(harness.run_tests(parser))

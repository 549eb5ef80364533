#!/usr/bin/env python3
"""Drives the program in a real pseudo-terminal, as a person at a terminal
would: each answer is typed only once its prompt has appeared, and the
screens must come in UTF-8 with the banner and the information screens in
their colours and everything else in the terminal's own."""
import argparse
import os
import pty
import select
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from expected_screens import (E1, about, avg_box, banner, cont, height4, menu,  # noqa: E402
                              start, version)

CYAN = "\x1b[0;36;40m"
DARK_YELLOW = "\x1b[0;33;40m"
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
    def __init__(self, command, env):
        self.primary, secondary = pty.openpty()
        attributes = termios.tcgetattr(secondary)
        attributes[3] &= ~termios.ECHO  # what is typed is not part of the screens
        termios.tcsetattr(secondary, termios.TCSANOW, attributes)
        self.process = subprocess.Popen(command, stdin=secondary, stdout=secondary,
                                        stderr=secondary, env=env, close_fds=True)
        os.close(secondary)
        self.pending = b""

    def expect(self, wanted):
        """Waits until `wanted` has arrived and checks it is exactly what came."""
        wanted_bytes = wanted.replace("\n", "\r\n").encode("utf-8")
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

    def type(self, line):
        os.write(self.primary, (line + "\n").encode("ascii"))

    def finish(self):
        status = self.process.wait(timeout=TIMEOUT)
        while self.read_some(0.2):
            pass
        if self.pending:
            raise AssertionError(f"more output after the end: {self.pending[:200]!r}")
        if status != 0:
            raise AssertionError(f"exit status {status}, expected 0")


# Terminals that asked for no colour get the same screens without escapes.
PLAIN_STEPS = [(None, banner + start), ("1", menu), ("11", version + cont(5)), ("0", menu),
               ("0", E1)]


def run_session(program, steps, **variables):
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    env.update(variables)
    terminal = Terminal(program, env)
    try:
        for typed, wanted in steps:
            if typed is not None:
                terminal.type(typed)
            terminal.expect(wanted)
        terminal.finish()
    finally:
        if terminal.process.poll() is None:
            terminal.process.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, nargs="+")
    parser.add_argument("--colour-only", action="store_true",
                        help="only the coloured session (for consoles that ignore TERM)")
    args = parser.parse_args()
    run_session(args.program, STEPS)
    if not args.colour_only:
        run_session(args.program, PLAIN_STEPS, NO_COLOR="1")
        run_session(args.program, PLAIN_STEPS, TERM="dumb")
    print("the sessions in a terminal came out as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A terminal ends plain even when it throws the program's reset away. When
^Z, ^C or ^\\ is typed, the line discipline discards the output the terminal
has not shown yet, and that may hold the reset the program wrote after its
coloured screens. Here a terminal behind by some screens (a reader that
takes nothing until the program waits for an answer) is sent the key: after
the stop, after `fg` and after the death, the colour the transcript leaves
is the terminal's own.

    flushed_terminal_test.py --program build/mirokante
"""
import os
import shlex
import sys

import harness
from expected_screens import answers, coloured_round_steps
from harness import (SGR, child_of, colour_after, job_control_shell, read_until,
                     reading_input, wait_until)

# How far behind the terminal is: junk answers, each given the hint, then
# both information screens so many times. The terminal keeps the first few
# KiB where the key cannot throw them away; the rest it throws away.
AMOUNTS = ((0, 1), (11, 1), (0, 2), (3, 3), (11, 4), (6, 6))
TRIES = 4
CTRL_Z, CTRL_C, CTRL_BACKSLASH = b"\x1a", b"\x03", b"\x1c"


def final_colour(transcript):
    """The foreground colour the terminal shows after the transcript: an SGR
    number, or None for its own."""
    colour = None
    for match in SGR.finditer(transcript.decode("utf-8", "replace")):
        colour = colour_after(match, colour)
    return colour


def one_try(program, junk_lines, screens, death_key):
    """Typed ahead, then ^Z, fg and the death key; the failures."""
    typed = b"x\r" * junk_lines + b"1\r" + answers(coloured_round_steps(), "\r").encode() * screens
    where = f"{junk_lines} junk lines, {screens} times both screens"
    pid, primary = job_control_shell()
    failures = []
    try:
        os.write(primary, b"stty -echo; " + shlex.join(program).encode() + b"\r" + typed)
        if not wait_until(lambda: child_of(pid) is not None):
            return [f"{where}: the program did not start under the shell"]
        child = child_of(pid)
        # Nothing is read meanwhile: every screen waits in the terminal.
        if not wait_until(lambda: reading_input(child)):
            return [f"{where}: the program never waited for an answer"]
        shown = b""
        for key, step, done in (
                (CTRL_Z, "the stop", lambda got: b"Stopped" in got and got.endswith(b"$ ")),
                (b"fg\r", "fg", None),
                (death_key, "the death", lambda got: got.endswith(b"$ "))):
            os.write(primary, key)
            if done:
                shown += read_until(primary, done)
            else:
                wait_until(lambda: reading_input(child))
                shown += read_until(primary, lambda got: False, 0.3)  # what it wrote on going on
            if SGR.search(shown.decode("utf-8", "replace")) is None:
                failures.append(f"{where}: no colour at all was seen by {step}")
            elif final_colour(shown) is not None:
                failures.append(f"{where}: the terminal was left in colour "
                                f"{final_colour(shown)} after {step}; last bytes {shown[-80:]!r}")
    finally:
        os.close(primary)
        os.waitpid(pid, 0)
    return failures


class FlushedTerminal(harness.TestCase):
    def test_ends_plain_whatever_the_terminal_threw_away(self):
        failures = []
        for junk_lines, screens in AMOUNTS:
            for death_key in (CTRL_C, CTRL_BACKSLASH) * (TRIES // 2):
                failures += one_try(harness.options.program, junk_lines, screens, death_key)
        self.assert_no_failures(failures, f"{len(failures)} failures in "
                                          f"{len(AMOUNTS) * TRIES} tries")


if __name__ == "__main__":
    sys.exit(harness.run_tests(harness.program_options()))

#!/usr/bin/env python3
"""Runs a Windows console probe under Wine in a pseudo-terminal
(run_in_terminal), handing it the answers to type at the menu: the model's
round through the coloured screens, `--rounds` times, as one line. With
`--colours`, also every line that session shows, each with the colour the
model gives it (COLOURED_LINES in tests/expected_screens.py) or "plain" for
the console's own, for the probe to find on the console's screen.

    console_probe_test.py [--rounds N] [--colours] WINE PROBE PROGRAM [PART PARTS]
"""
import argparse
import re
import sys

from expected_screens import (COLOURED_LINES, answers, banner, coloured_round_steps, menu,
                              quit_text, start_question)
from run_in_terminal import run


def probe_ascii(text):
    """`text` as the probe reads it: ASCII, anything else (and the
    backslash) as \\uXXXX."""
    return re.sub(r"[^ -\[\]-~]", lambda found: f"\\u{ord(found.group()):04X}", text)


def expected_rows(rounds):
    """Every line the probe's session shows, once, as "COLOUR|TEXT"."""
    shown = [banner + start_question, menu, *(screen for _, screen in coloured_round_steps()),
             quit_text] * rounds
    lines = dict.fromkeys(line.strip() for screen in shown for line in screen.splitlines())
    return [f"{COLOURED_LINES.get(line, 'plain')}|{probe_ascii(line)}" for line in lines if line]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--colours", action="store_true")
    parser.add_argument("wine")
    parser.add_argument("probe")
    parser.add_argument("program")
    parser.add_argument("parts", nargs="*")
    args = parser.parse_args()
    ahead = answers(coloured_round_steps() * args.rounds).strip()
    expected = expected_rows(args.rounds) if args.colours else []
    return run([args.wine, args.probe, args.program, ahead, *args.parts, *expected])


if __name__ == "__main__":
    sys.exit(main())

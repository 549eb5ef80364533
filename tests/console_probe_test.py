#!/usr/bin/env python3
"""Runs a Windows console probe under Wine in a pseudo-terminal
(run_in_terminal), handing it the answers to type at the menu: the model's
round through the two coloured screens, `--rounds` times, as one line.

    console_probe_test.py [--rounds N] WINE PROBE PROGRAM [PART PARTS]
"""
import argparse
import sys

from expected_screens import answers, coloured_round_steps
from run_in_terminal import run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("wine")
    parser.add_argument("probe")
    parser.add_argument("program")
    parser.add_argument("parts", nargs="*")
    args = parser.parse_args()
    ahead = answers(coloured_round_steps() * args.rounds).strip()
    return run([args.wine, args.probe, args.program, ahead, *args.parts])


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes a deterministic scripted session of N menu items to standard output:
the three calculations and both information screens in turn, with junk at
some prompts, then the quit code. The answers are the test model's steps."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))
from expected_screens import (about_steps, average_weight_steps,  # noqa: E402
                              daily_calories_steps, obesity_steps, version_steps)

# The answer that goes back to the menu from a screen.
BACK = "1"


def typed(steps):
    return [answer for answer, _ in steps if answer is not None]


def session(items):
    lines = ["1"]
    heights = [150, 160, 170, 180, 69, 1803, 10000]
    for i in range(items):
        kind = i % 5
        height = heights[i % len(heights)]
        if i % 7 == 3:
            lines.append("junk")  # at the menu: the menu again
        if kind == 0:
            lines += typed(average_weight_steps(height)) + [BACK]
        elif kind == 1:
            code, answer = typed(daily_calories_steps(height))
            lines += [code, "abc", answer] if i % 11 == 1 else [code, answer]
            lines.append(BACK)
        elif kind == 2:
            lines += typed(obesity_steps(height, 40 + i % 60)) + ["x" if i % 13 == 2 else BACK]
        elif kind == 3:
            lines += typed(version_steps()) + [BACK]
        else:
            lines += typed(about_steps()) + [BACK]
    lines.append("0")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.stdout.write(session(int(sys.argv[1]) if len(sys.argv) > 1 else 100000))

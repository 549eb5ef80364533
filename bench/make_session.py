#!/usr/bin/env python3
"""Writes a deterministic scripted session of N menu items to standard output:
the three calculations and both information screens in turn, with junk at
some prompts, then the quit code."""
import sys


def session(items):
    lines = ["1"]
    heights = [150, 160, 170, 180, 69, 1803, 10000]
    for i in range(items):
        kind = i % 5
        height = heights[i % len(heights)]
        if i % 7 == 3:
            lines.append("junk")  # at the menu: the menu again
        if kind == 0:
            lines += ["1", str(height), "1"]
        elif kind == 1:
            lines += ["2", "abc" if i % 11 == 1 else str(height)]
            if i % 11 == 1:
                lines.append(str(height))
            lines.append("1")
        elif kind == 2:
            lines += ["3", str(height), str(40 + i % 60), "x" if i % 13 == 2 else "1"]
        elif kind == 3:
            lines += ["11", "1"]
        else:
            lines += ["22", "1"]
    lines.append("0")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.stdout.write(session(int(sys.argv[1]) if len(sys.argv) > 1 else 100000))

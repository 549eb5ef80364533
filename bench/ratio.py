#!/usr/bin/env python3
"""Prints the mean time of the first command of a hyperfine JSON export, of
the second, and their ratio."""
import json
import sys

first, second = json.load(open(sys.argv[1]))["results"][:2]
print(f"{first['mean'] * 1000:.2f} ms against {second['mean'] * 1000:.2f} ms: "
      f"{first['mean'] / second['mean']:.2f}x")

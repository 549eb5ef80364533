#!/usr/bin/env python3
"""The Linux program needs the C library alone at run time: loading
libstdc++ (with libm and libgcc_s behind it) for one throwing helper makes
the start-up half again as slow, and nothing else would notice it coming
back."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import report, required_options  # noqa: E402

ALLOWED = {"libc.so.6"}


def main():
    args = required_options("--program", "--readelf")
    dynamic = subprocess.run([args.readelf, "-d", "-W", args.program], capture_output=True,
                             text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    failures = []
    if not needed:
        failures.append(f"no NEEDED entries read from {args.program}:\n{dynamic}")
    extra = sorted(set(needed) - ALLOWED)
    if extra:
        failures.append(f"the program needs {extra} beside the C library")
    return report(failures, f"NEEDED: {needed}")


if __name__ == "__main__":
    sys.exit(main())

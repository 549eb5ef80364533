#!/usr/bin/env python3
"""Standard streams that fail: output that cannot be written is reported,
with one line on standard error and exit status 1, never as success; input
that cannot be read ends the session like the end of input."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from expected_screens import E1, banner, start  # noqa: E402

MESSAGE = b"mirokante: cannot write standard output: No space left on device"


def check_full_disk(program, typed):
    failures = []
    with open("/dev/full", "wb") as full:
        finished = subprocess.run(program, input=typed, stdout=full, stderr=subprocess.PIPE,
                                  timeout=120)
    if finished.returncode != 1:
        failures.append(f"exit status {finished.returncode} on a full disk, expected 1")
    lines = finished.stderr.replace(b"\r\n", b"\n").splitlines()
    if lines != [MESSAGE]:
        failures.append(f"standard error {finished.stderr!r}, expected the one line {MESSAGE!r}")
    return failures


def check_unreadable_input(program, crlf):
    failures = []
    directory = os.open("/", os.O_RDONLY)  # opens, but every read fails
    try:
        finished = subprocess.run(program, stdin=directory, capture_output=True, timeout=120)
    finally:
        os.close(directory)
    expected = banner + start + E1
    if crlf:
        expected = expected.replace("\n", "\r\n")
    if finished.returncode != 0:
        failures.append(f"exit status {finished.returncode} on unreadable input, expected 0")
    if finished.stdout != expected.encode("cp932"):
        failures.append(f"unreadable input gave {finished.stdout[-120:]!r}, expected the goodbye")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, nargs="+")
    parser.add_argument("--crlf", action="store_true")
    args = parser.parse_args()
    # A short session is held in the buffer until the end; a long one fails
    # while it runs. Both must be reported, once.
    long_session = b"1\n" + b"1 170 1 2 170 1 3 170 70 1 11 1 22 1\n" * 2000 + b"0\n"
    failures = (check_full_disk(args.program, b"0\n") + check_full_disk(args.program, long_session)
                + check_unreadable_input(args.program, args.crlf))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

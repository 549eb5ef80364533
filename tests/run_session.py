#!/usr/bin/env python3
"""Runs one scripted session through the built program and compares its
standard output byte for byte with the expected screens.

The case files are UTF-8 so that they read as text; both are converted to
code page 932 here, which is what the program reads and writes."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_options, first_difference, report  # noqa: E402


def main():
    parser = program_options()
    parser.add_argument("--case", required=True, help="path of the case without its ending")
    parser.add_argument("--crlf", action="store_true",
                        help="expect CR LF line ends, as a Windows text stream writes them")
    args = parser.parse_args()

    with open(args.case + ".input", encoding="utf-8", newline="") as f:
        typed = f.read().encode("cp932")
    with open(args.case + ".expected", encoding="utf-8", newline="") as f:
        expected_text = f.read()
    if args.crlf:
        expected_text = expected_text.replace("\n", "\r\n")
    expected = expected_text.encode("cp932")

    run = subprocess.run(args.program, input=typed, capture_output=True, timeout=120)
    failures = []
    if run.returncode != 0:
        failures.append(f"exit status {run.returncode}, expected 0")
    if run.stderr:
        failures.append(f"standard error not empty: {run.stderr[:400]!r}")
    if run.stdout != expected:
        failures.append("output " + first_difference(run.stdout, expected))
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The Linux program needs the C library alone at run time (and the
platform's dynamic loader, which most glibc architectures name beside it):
loading libstdc++ (with libm and libgcc_s behind it) for one throwing
helper makes the start-up half again as slow, and nothing else would
notice it coming back."""
import os
import re
import subprocess
import sys

import harness

ALLOWED = {"libc.so.6"}


def readelf(args, *options):
    """What readelf says of the program, in English whatever the locale."""
    return subprocess.run([args.readelf, *options, "-W", args.binary], capture_output=True,
                          text=True, check=True, env=dict(os.environ, LC_ALL="C")).stdout


class LinkedLibraries(harness.TestCase):
    def test_the_c_library_alone(self):
        args = harness.options
        dynamic = readelf(args, "-d")
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
        interpreter = re.findall(r"\[Requesting program interpreter: ([^\]]+)\]",
                                 readelf(args, "-l"))
        allowed = ALLOWED | {os.path.basename(path) for path in interpreter}
        self.assertTrue(needed, f"no NEEDED entries read from {args.binary}:\n{dynamic}")
        self.assertEqual(sorted(set(needed) - allowed), [],
                         f"needed beside the C library; NEEDED: {needed}")


if __name__ == "__main__":
    sys.exit(harness.run_tests(harness.required_options("--binary", "--readelf")))

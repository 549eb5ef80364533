#!/usr/bin/env python3
"""The C++ sources are formatted as .clang-format says: clang-format
changes nothing in any of them. Where this clang-format is of another
major version than the one the tree is formatted with, its own choices
differ and the test cannot judge: it is skipped, saying so."""
import pathlib
import re
import subprocess
import sys

import harness

# The clang-format the tree is formatted with: Debian 12's.
MAJOR_VERSION = 14
FOLDERS = ("app", "console", "menu", "measures", "tests")


def sources(top):
    return sorted(path for folder in FOLDERS for pattern in ("*.cpp", "*.h")
                  for path in (top / folder).rglob(pattern))


class Formatted(harness.TestCase):
    def test_clang_format_changes_nothing(self):
        clang_format = harness.options.clang_format
        version = subprocess.run([clang_format, "--version"], capture_output=True, text=True,
                                 check=True).stdout
        major = re.search(r"version (\d+)", version)
        if not major or int(major.group(1)) != MAJOR_VERSION:
            self.skipTest(f"{version.strip()}: the tree is formatted with clang-format "
                          f"{MAJOR_VERSION}, whose choices another version does not share")
        top = pathlib.Path(harness.options.source)
        failures = []
        for path in sources(top):
            # Its .clang-format is found from the file's folder up.
            formatted = subprocess.run([clang_format, "--style=file", str(path)],
                                       capture_output=True, check=True).stdout
            if formatted != path.read_bytes():
                failures.append(f"{path.relative_to(top)} (expected: as clang-format writes it) "
                                + harness.first_difference(path.read_bytes(), formatted))
        self.assert_no_failures(failures)


if __name__ == "__main__":
    sys.exit(harness.run_tests(harness.required_options("--source", "--clang-format")))

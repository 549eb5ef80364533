#!/usr/bin/env python3
"""The scripts hold no fault a reader of the source can find without
running them: pyflakes finds nothing in any Python file of the tree (an
unused import, a name never defined, a variable never read), and, given
--node, Node.js parses every script of the page and its tests (the service
worker as the site has it, its file list filled in).

    lint_test.py --source TOP [--pyflakes PYFLAKES] [--node NODE --site SITE]"""
import argparse
import pathlib
import subprocess
import sys

import harness

# What is not the tree's own: build folders, npm's and git's.
NOT_OURS = ("node_modules", ".git")


def ours(path, top):
    parts = path.relative_to(top).parts
    return not any(part in NOT_OURS or part.startswith("build") for part in parts)


def files(top, *patterns):
    return sorted(path for pattern in patterns for path in top.rglob(pattern) if ours(path, top))


class Lint(harness.TestCase):
    def test_pyflakes_finds_nothing(self):
        if not harness.options.pyflakes:
            self.skipTest("no --pyflakes: the Python files are checked in the default suite")
        top = pathlib.Path(harness.options.source)
        found = subprocess.run([harness.options.pyflakes, *map(str, files(top, "*.py"))],
                               capture_output=True, text=True)
        self.assert_no_failures((found.stdout + found.stderr).splitlines(),
                                "pyflakes (Debian's pyflakes3) over every Python file")

    def test_node_parses_every_script(self):
        if not harness.options.node:
            self.skipTest("no --node: the page's scripts are checked in the web preset")
        top = pathlib.Path(harness.options.source)
        scripts = [path for path in files(top / "web", "*.js") if path.name != "service-worker.js"]
        scripts += files(top / "tests" / "web", "*.mjs")
        scripts.append(pathlib.Path(harness.options.site) / "service-worker.js")
        failures = []
        for script in scripts:
            checked = subprocess.run([harness.options.node, "--check", str(script)],
                                     capture_output=True, text=True)
            if checked.returncode != 0:
                failures.append(f"{script}: {checked.stderr.strip()}")
        self.assert_no_failures(failures)


def options():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--pyflakes")
    parser.add_argument("--node")
    parser.add_argument("--site")
    return parser


if __name__ == "__main__":
    sys.exit(harness.run_tests(options()))

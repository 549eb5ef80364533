#!/usr/bin/env python3
"""The READMEs stay true: every file, folder and picture they name exists,
every preset they name is defined, the README opens with its two commands,
the manual pages are clean for mandoc and groff and the Japanese one shows
no space where two source lines were joined, and the Windows users' guide
names only what its zip holds and lines up its table."""
import json
import os
import pathlib
import re
import subprocess
import sys

from expected_screens import MENU_LABELS, VERSION
import harness

FOLDERS = ("app/", "console/", "menu/", "measures/", "tests/", "cmake/", "tools/", "docs/",
           "bench/", "debian/", ".ci/", "web/")
ROOT_FILES = ("README.md", "README.ja.md", "LICENSE", "CMakePresets.json", "CMakeLists.txt")


def named_paths(text):
    """Paths in links, in code spans and in code blocks."""
    paths = set(re.findall(r"\]\(([^)#:\s]+)\)", text))
    for code in re.findall(r"`([^`\n]+)`", text) + re.findall(r"```\w*\n(.*?)```", text, re.S):
        for word in re.split(r"[\s=]+", code):
            word = word.strip("'\"")
            if word.startswith(FOLDERS) or word in ROOT_FILES:
                paths.add(word.rstrip(".,;:)"))
    return paths


# Japanese text: kana, kanji and the full-width forms, with their punctuation.
JAPANESE = r"[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]"
JOINED_WITH_A_SPACE = re.compile(f"[、。] |{JAPANESE} {JAPANESE}")


def quick_start_failures(readme):
    """The first section is the quick start, and it holds the file's first
    two code blocks: the run command, then the test command."""
    sections = re.split(r"^## ", readme, flags=re.M)
    blocks = re.findall(r"```sh\n(.*?)```", readme, re.S)
    quick_start = re.findall(r"```sh\n(.*?)```", sections[1], re.S) if len(sections) > 1 else []
    failures = []
    if not sections[1].startswith("Quick start\n") or quick_start != blocks[:2] or len(quick_start) != 2:
        return ["README.md: the first section is not a quick start of exactly two sh blocks"]
    if "./build/mirokante" not in quick_start[0] or "BUILD_TESTING=OFF" not in quick_start[0]:
        failures.append("README.md: the first command does not build and start the program alone")
    if not quick_start[0].startswith("tools/install-dependencies.sh build &&"):
        failures.append("README.md: the first command does not install what building needs first")
    if "install-dependencies.sh" not in quick_start[1] or "--preset default" not in quick_start[1]:
        failures.append("README.md: the second command does not install and run the tests")
    return failures


# How each document's menu table names a menu code: README.md's and
# README.ja.md's Markdown rows, the Windows guide's indented columns, the
# manual pages' tagged paragraphs.
MENU_ROWS = {"README.md": r"^\| `{code}` (/ `0{code}` )?\|", "README.ja.md": r"^\| `{code}` \|",
             "docs/windows-readme.ja.txt": r"^  {code} +\S", "docs/mirokante.1": r"^\.B {code}$",
             "docs/mirokante.ja.1": r"^\.B {code}$"}


def menu_table_failures(top):
    """Every item of the program's menu in every document's menu table (the
    quit item as 0 or 00)."""
    failures = []
    for document, row in MENU_ROWS.items():
        text = (top / document).read_text(encoding="utf-8")
        for code in sorted(MENU_LABELS):
            forms = [str(code)] if code else ["0", "00"]
            if not any(re.search(row.format(code=form), text, re.M) for form in forms):
                failures.append(f"{document}: the menu item {forms[-1]} is not in its menu table")
    return failures


def windows_guide_failures(guide):
    """The zip holds mirokante.exe, README.txt and LICENSE.txt: the guide
    names no other file of ours, and its table's second column starts at one
    display column on every row."""
    failures = []
    for named in sorted(set(re.findall(r"\b(?:README|LICENSE)(?:\.\w+)?\b", guide))):
        if named not in ("README.txt", "LICENSE.txt"):
            failures.append(f"the Windows guide names {named}, which is not in the zip")
    rows = [line for line in guide.splitlines() if re.match(r"  (番号|-+|\d+) +\S", line)]
    starts = {harness.display_columns(re.match(r"  \S+ +", row).group(0)) for row in rows}
    if len(rows) < 8 or len(starts) != 1:
        failures.append(f"the Windows guide's menu table does not line up: {rows}")
    return failures


def joined_line_failures(groff, page):
    """Rendered as man renders it, the Japanese page has no space after 、 or
    。 and none between two Japanese characters: groff puts one wherever it
    joins two source lines."""
    run = subprocess.run([groff, "-k", "-Tutf8", "-man", page.name], capture_output=True,
                         env={**os.environ, "LC_ALL": "C.UTF-8"}, cwd=page.parent)
    text = re.sub(r".\x08", "", run.stdout.decode("utf-8"))
    return [f"{page.name}: a space where lines were joined: {line.strip()}"
            for line in text.splitlines() if JOINED_WITH_A_SPACE.search(line.strip())]


def program_constants(top):
    """The formula constants as measures/body_measures.h defines them."""
    header = (top / "measures/body_measures.h").read_text(encoding="utf-8")
    return {name: int(value) for name, value in
            re.findall(r"constexpr std::int64_t (\w+) = (\d+);", header)}


# Where each document states the formulas, as many as the program has, in
# the order of its factors in measures/body_measures.h: each a factor and
# the divisor.
FORMULAS = {
    "docs/mirokante.1": r"height \\\(mu height \\\(mu (\d+) / (\d+)",
    "docs/mirokante.ja.1": r"身長 \\\(mu 身長 \\\(mu (\d+) / (\d+)",
    "README.ja.md": r"身長（cm）× 身長（cm）× (\d+) ÷ (\d+)",
}
# Worked examples: h × h × factor ÷ divisor ＝ the quotient.
EXAMPLE = re.compile(r"(\d+) × (\d+) × (\d+) ÷ (\d+) ＝ ([\d.]+)")


def formula_failures(top):
    """Every document that states a formula states the program's constants,
    and its worked examples come out as it says."""
    constants = program_constants(top)
    # Every factor the program has, in its header's order.
    factors = [value for name, value in constants.items() if name.endswith("_FACTOR")]
    divisor = constants["SCALE_FACTOR_DIVISOR"]
    wanted = [(factor, divisor) for factor in factors]
    failures = []
    for name, pattern in FORMULAS.items():
        text = (top / name).read_text(encoding="utf-8")
        stated = [(int(a), int(b)) for a, b in re.findall(pattern, text)]
        if stated != wanted:
            failures.append(f"{name} states the formulas with {stated}, the program with {wanted}")
        for height, again, factor, by, quotient in EXAMPLE.findall(text):
            if (int(factor), int(by)) not in wanted or height != again or \
                    float(quotient) != int(height) ** 2 * int(factor) / int(by):
                failures.append(f"{name}: the example {height} × {again} × {factor} ÷ {by} "
                                f"＝ {quotient} is not the program's")
    readme = (top / "README.md").read_text(encoding="utf-8")
    row = re.search(r"the factors ((?:\d+, )*\d+ and \d+), the divisor (\d+)", readme)
    listed = [int(n) for n in re.findall(r"\d+", row.group(1))] + [int(row.group(2))] if row else []
    if listed != factors + [divisor]:
        failures.append(f"README.md's row of formula constants is not {factors} and {divisor}")
    # The guide's note on the two weights names their factors.
    guide = (top / "README.ja.md").read_text(encoding="utf-8")
    named = [int(n) for n in re.findall(r"係数 (\d+)", guide)]
    weights = [constants["AVERAGE_WEIGHT_FACTOR"], constants["REFERENCE_WEIGHT_FACTOR"]]
    if named != weights:
        failures.append(f"README.ja.md names the weights' factors {named}, the program's are "
                        f"{weights}")
    return failures


class Documents(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = pathlib.Path(harness.options.source)

    def read(self, name):
        return (self.top / name).read_text(encoding="utf-8")

    def test_menu_tables(self):
        self.assert_no_failures(menu_table_failures(self.top))

    def test_named_paths_and_presets(self):
        presets = json.loads(self.read("CMakePresets.json"))
        # What `cmake --workflow --preset` and `ctest --preset` may name.
        defined = {"cmake": {p["name"] for p in presets.get("workflowPresets", [])},
                   "ctest": {p["name"] for p in presets.get("testPresets", [])}}
        failures = []
        for readme in ("README.md", "README.ja.md"):
            text = self.read(readme)
            for path in sorted(named_paths(text)):
                if "*" not in path and not (self.top / path).exists():
                    failures.append(f"{readme} names {path}, which does not exist")
            for tool, preset in re.findall(r"(cmake|ctest)(?: --workflow)? --preset\s+([\w-]+)",
                                           text):
                if preset not in defined[tool]:
                    failures.append(f"{readme} names the preset {preset}, which is not defined")
        self.assert_no_failures(failures)

    def test_manual_pages_lint_clean(self):
        mandoc, groff = harness.options.mandoc, harness.options.groff
        pages = [([mandoc, "-Tlint", "-Wwarning"], "docs/mirokante.1"),
                 ([mandoc, "-Tlint", "-Wwarning"], "docs/mirokante.ja.1"),
                 ([groff, "-ww", "-z", "-man"], "docs/mirokante.1"),
                 # Japanese input needs groff's encoding step and a device
                 # with the glyphs.
                 ([groff, "-k", "-Tutf8", "-ww", "-z", "-man"], "docs/mirokante.ja.1")]
        # Each page named from the checkout's top: groff would warn of a
        # path's own non-ASCII bytes, which it repeats in what it reads.
        for command, page in pages:
            with self.subTest(f"{os.path.basename(command[0])} {page}"):
                run = subprocess.run(command + [page], capture_output=True, text=True,
                                     cwd=self.top)
                self.assertEqual((run.returncode, run.stdout + run.stderr), (0, ""))

    def test_joined_lines(self):
        self.assert_no_failures(joined_line_failures(harness.options.groff,
                                                     self.top / "docs/mirokante.ja.1"))

    def test_changelog_is_of_the_version(self):
        # Read as the release reads it.
        read = subprocess.run([harness.options.dpkg_parsechangelog, "-l",
                               str(self.top / "debian/changelog"), "-S", "Version"],
                              capture_output=True, text=True, check=True)
        self.assertRegex(read.stdout.strip(), rf"^{re.escape(VERSION)}(-\d+)?$")

    def test_formulas(self):
        self.assert_no_failures(formula_failures(self.top))

    def test_quick_start(self):
        self.assert_no_failures(quick_start_failures(self.read("README.md")))

    def test_windows_guide(self):
        self.assert_no_failures(windows_guide_failures(self.read("docs/windows-readme.ja.txt")))


if __name__ == "__main__":
    sys.exit(harness.run_tests(harness.required_options("--source", "--mandoc", "--groff",
                                                        "--dpkg-parsechangelog")))

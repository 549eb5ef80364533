#!/usr/bin/env python3
"""The READMEs stay true: every file, folder and picture they name exists,
every preset they name is defined, the README opens with its two commands,
the manual pages are clean for mandoc and groff and the Japanese one shows
no space where two source lines were joined, and the Windows users' guide
names only what its zip holds and lines up its table."""
import argparse
import json
import os
import pathlib
import re
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import report  # noqa: E402

FOLDERS = ("app/", "console/", "menu/", "measures/", "tests/", "cmake/", "tools/", "docs/",
           "bench/", "packaging/", ".ci/")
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
    if "install-dependencies.sh" not in quick_start[1] or "--preset default" not in quick_start[1]:
        failures.append("README.md: the second command does not install and run the tests")
    return failures


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def windows_guide_failures(guide):
    """The zip holds mirokante.exe, README.txt and LICENSE.txt: the guide
    names no other file of ours, and its table's second column starts at one
    display column on every row."""
    failures = []
    for named in sorted(set(re.findall(r"\b(?:README|LICENSE)(?:\.\w+)?\b", guide))):
        if named not in ("README.txt", "LICENSE.txt"):
            failures.append(f"the Windows guide names {named}, which is not in the zip")
    rows = [line for line in guide.splitlines() if re.match(r"  (番号|-+|\d+) +\S", line)]
    starts = {display_width(re.match(r"  \S+ +", row).group(0)) for row in rows}
    if len(rows) < 8 or len(starts) != 1:
        failures.append(f"the Windows guide's menu table does not line up: {rows}")
    return failures


def joined_line_failures(groff, page):
    """Rendered as man renders it, the Japanese page has no space after 、 or
    。 and none between two Japanese characters: groff puts one wherever it
    joins two source lines."""
    run = subprocess.run([groff, "-k", "-Tutf8", "-man", str(page)], capture_output=True,
                         env={**os.environ, "LC_ALL": "C.UTF-8"})
    text = re.sub(r".\x08", "", run.stdout.decode("utf-8"))
    return [f"{page.name}: a space where lines were joined: {line.strip()}"
            for line in text.splitlines() if JOINED_WITH_A_SPACE.search(line.strip())]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--mandoc", required=True)
    parser.add_argument("--groff", required=True)
    parser.add_argument("--version", required=True, help="the version of project()")
    args = parser.parse_args()
    top = pathlib.Path(args.source)
    presets = json.loads((top / "CMakePresets.json").read_text())
    # What `cmake --workflow --preset` and `ctest --preset` may name.
    defined = {"cmake": {p["name"] for p in presets.get("workflowPresets", [])},
               "ctest": {p["name"] for p in presets.get("testPresets", [])}}
    failures = []
    for readme in ("README.md", "README.ja.md"):
        text = (top / readme).read_text(encoding="utf-8")
        for path in sorted(named_paths(text)):
            if "*" not in path and not (top / path).exists():
                failures.append(f"{readme} names {path}, which does not exist")
        for tool, preset in re.findall(r"(cmake|ctest)(?: --workflow)? --preset\s+([\w-]+)", text):
            if preset not in defined[tool]:
                failures.append(f"{readme} names the preset {preset}, which is not defined")

    pages = [([args.mandoc, "-Tlint", "-Wwarning"], "docs/mirokante.1"),
             ([args.mandoc, "-Tlint", "-Wwarning"], "docs/mirokante.ja.1"),
             ([args.groff, "-ww", "-z", "-man"], "docs/mirokante.1"),
             # Japanese input needs groff's encoding step and a device with
             # the glyphs.
             ([args.groff, "-k", "-Tutf8", "-ww", "-z", "-man"], "docs/mirokante.ja.1")]
    for command, page in pages:
        run = subprocess.run(command + [str(top / page)], capture_output=True, text=True)
        if run.returncode != 0 or run.stdout or run.stderr:
            failures.append(f"{' '.join(command)} {page}: {(run.stdout + run.stderr)[:600]}")

    # One version: the Debian changelog's newest entry, and the version
    # screen's own text, are project()'s.
    changelog = (top / "packaging/changelog").read_text(encoding="utf-8").splitlines()[0]
    if not changelog.startswith(f"mirokante ({args.version})"):
        failures.append(f"packaging/changelog opens with {changelog!r}, not version {args.version}")
    if f"Ver{args.version}\"" not in (top / "menu/information_texts.h").read_text(encoding="utf-8"):
        failures.append(f"the version screen does not say Ver{args.version}")
    failures += quick_start_failures((top / "README.md").read_text(encoding="utf-8"))
    failures += windows_guide_failures((top / "docs/windows-readme.ja.txt").read_text(encoding="utf-8"))
    failures += joined_line_failures(args.groff, top / "docs/mirokante.ja.1")

    return report(failures)


if __name__ == "__main__":
    sys.exit(main())

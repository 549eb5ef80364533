#!/usr/bin/env python3
"""The READMEs stay true: every file, folder and picture they name exists,
every preset they name is defined, and the manual pages are clean for
mandoc and groff."""
import argparse
import json
import pathlib
import re
import subprocess
import sys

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--mandoc", required=True)
    parser.add_argument("--groff", required=True)
    args = parser.parse_args()
    top = pathlib.Path(args.source)
    presets = json.loads((top / "CMakePresets.json").read_text())
    workflows = {p["name"] for p in presets.get("workflowPresets", [])}
    failures = []
    for readme in ("README.md", "README.ja.md"):
        text = (top / readme).read_text(encoding="utf-8")
        for path in sorted(named_paths(text)):
            if "*" not in path and not (top / path).exists():
                failures.append(f"{readme} names {path}, which does not exist")
        for preset in re.findall(r"--preset\s+([\w-]+)", text):
            if preset not in workflows:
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

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

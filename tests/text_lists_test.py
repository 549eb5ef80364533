#!/usr/bin/env python3
"""Every text that a texts header defines is in the list that header exports,
so that the tests that check every text (texts_test) miss none.

    text_lists_test.py --source SOURCE-FOLDER
"""
import os
import pathlib
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import report, required_options  # noqa: E402

# Each texts header, and the name of its list.
LISTS = {
    "menu/menu_texts.h": "MENU_TEXTS",
    "menu/information_texts.h": "INFORMATION_TEXTS",
    "measures/measure_texts.h": "MEASURE_TEXTS",
    "menu/dialog.h": "DIALOG_TEXTS",
}
# A text or a result row with a name; lists and screens ([]) are made of
# them, and a template (the continue pause) is its listed text with line feeds.
DEFINED = re.compile(r"^inline constexpr (?:Text|ResultRow|auto) (\w+)\s*[={]")


def defined_texts(source):
    lines = source.splitlines()
    return [match.group(1) for before, line in zip([""] + lines, lines)
            if (match := DEFINED.match(line)) and not before.startswith("template")]


def main():
    top = pathlib.Path(required_options("--source").source)
    failures = []
    for header, list_name in LISTS.items():
        source = (top / header).read_text(encoding="utf-8")
        listed = re.search(rf"inline constexpr Text {list_name}\[\] = \{{(.*?)\}};", source, re.S)
        if not listed:
            failures.append(f"{header} exports no list {list_name}")
            continue
        names = set(re.findall(r"\w+", listed.group(1)))
        failures += [f"{header}: {name} is not in {list_name}"
                     for name in defined_texts(source) if name not in names]
    for folder in ("app", "console", "menu", "measures"):
        for header in sorted((top / folder).glob("*texts.h")):
            if header.relative_to(top).as_posix() not in LISTS:
                failures.append(f"{header.relative_to(top)} is a texts header that no list covers")
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The code's layers point one way: no file includes a header of a layer
above its own, and every header opens with a line saying what it offers."""
import argparse
import pathlib
import re
import sys

# Each layer with the layers it may use, lowest first.
LAYERS = {
    "console_texts": set(),
    "number_reader": set(),
    "console": {"console_texts", "number_reader"},
    "console_platform": {"console", "console_texts"},
    "dialog": {"console", "console_texts", "number_reader"},
    "body_measures": set(),
    "measure_screens": {"body_measures", "dialog", "console", "console_texts", "number_reader"},
    "flow": {"measure_screens", "dialog", "console", "console_texts", "number_reader"},
    "app": {"flow", "console", "console_texts", "number_reader"},
}

FILES = [
    (r"console/(text|shift_jis_table|number_text|result_row|attributes)\.h", "console_texts"),
    (r"console/number_reader\.(h|cpp)", "number_reader"),
    (r"console/(console\.(h|cpp)|platform\.h)", "console"),
    (r"console/platform_\w+\.cpp", "console_platform"),
    (r"menu/dialog\.(h|cpp)", "dialog"),
    (r"measures/body_measures\.(h|cpp)", "body_measures"),
    (r"measures/measure_\w+\.(h|cpp)", "measure_screens"),
    (r"menu/\w+\.(h|cpp)", "flow"),
    (r"app/\w+\.(h|cpp)", "app"),
]

INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def layer_of(path):
    return next((layer for pattern, layer in FILES if re.fullmatch(pattern, path)), None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    top = pathlib.Path(parser.parse_args().source)
    failures = []
    for folder in ("app", "console", "measures", "menu"):
        for file in sorted((top / folder).glob("*.[ch]*")):
            path = file.relative_to(top).as_posix()
            layer = layer_of(path)
            if layer is None:
                failures.append(f"{path} belongs to no layer")
                continue
            text = file.read_text(encoding="utf-8")
            for included in INCLUDE.findall(text):
                used = layer_of(included)
                if used != layer and used not in LAYERS[layer]:
                    failures.append(f"{path} ({layer}) includes {included} ({used})")
            if file.suffix == ".h" and not text.startswith("// "):
                failures.append(f"{path} does not open with a line saying what it offers")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

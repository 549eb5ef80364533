#!/usr/bin/env python3
"""The code's layers point one way: no file includes a header of a library
that its own library does not link, as CMake's link graph says, every
header opens with a line saying what it offers, and the README's list of
the libraries names them all, each before every library it links."""
import pathlib
import re
import subprocess
import sys
import tempfile

import harness

FILES = [
    (r"console/(text|shift_jis_table|number_text|result_row|boxed_row|attributes|compile_fault)\.h",
     "console_texts"),
    (r"console/number_reader\.(h|cpp)", "number_reader"),
    (r"console/(console\.(h|cpp)|platform\.h)", "console"),
    # The back ends, a folder each, and the colours' sequences two of them share.
    (r"console/(posix|windows|web)/\w+\.(h|cpp)|console/ansi_colour\.h", "console_platform"),
    (r"menu/dialog\.(h|cpp)", "dialog"),
    (r"menu/program_version\.h\.in", "program_version"),
    (r"measures/body_measures\.(h|cpp)", "body_measures"),
    (r"measures/measure_\w+\.(h|cpp)", "measure_screens"),
    (r"menu/\w+\.(h|cpp)", "program_flow"),
    (r"app/\w+\.(h|cpp)", "mirokante"),
]

INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def layer_of(path):
    return next((layer for pattern, layer in FILES if re.fullmatch(pattern, path)), None)


def link_graph(top, cmake):
    """Each library (and the program) with every library it links, directly
    or through others, from CMake's own graph of a plain build."""
    with tempfile.TemporaryDirectory() as build:
        dot = pathlib.Path(build) / "graph.dot"
        subprocess.run([cmake, "-S", str(top), "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                        "-DMIROKANTE_WINDOWS=OFF", f"--graphviz={dot}"], check=True,
                       capture_output=True)
        text = dot.read_text()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    direct = {name: set() for name in names.values()}
    for source, target in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        direct[names[source]].add(names[target])
    closure = {}
    for name in direct:
        seen, todo = set(), list(direct[name])
        while todo:
            used = todo.pop()
            if used not in seen:
                seen.add(used)
                todo.extend(direct.get(used, ()))
        closure[name] = seen
    return closure


def readme_order_failures(top, layers):
    """The numbered list under "How the code is laid out", top to bottom."""
    readme = (top / "README.md").read_text(encoding="utf-8")
    section = readme.split("## How the code is laid out", 1)[-1].split("\n### ", 1)[0]
    listed = re.findall(r"^\d+\. `(\w+)`", section, re.MULTILINE)
    libraries = {layer for _, layer in FILES}
    failures = []
    if sorted(listed) != sorted(libraries):
        failures.append(f"README.md lists the libraries {listed}, the build has {sorted(libraries)}")
    for at, library in enumerate(listed):
        above = set(listed[:at + 1])
        for used in sorted(layers.get(library, set()) & libraries & above - {library}):
            failures.append(f"README.md lists {library} below {used}, which it links")
    return failures


class Layers(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = pathlib.Path(harness.options.source)
        cls.layers = link_graph(cls.top, harness.options.cmake)

    def test_every_layer_is_a_library(self):
        self.assertEqual([layer for _, layer in FILES if layer not in self.layers], [])

    def test_includes_point_down_and_headers_say_what_they_offer(self):
        failures = []
        for folder in ("app", "console", "measures", "menu"):
            for file in sorted((self.top / folder).rglob("*.[ch]*")):
                path = file.relative_to(self.top).as_posix()
                layer = layer_of(path)
                if layer is None:
                    failures.append(f"{path} belongs to no layer")
                    continue
                text = file.read_text(encoding="utf-8")
                for included in INCLUDE.findall(text):
                    used = layer_of(included)
                    if used != layer and used not in self.layers.get(layer, ()):
                        failures.append(f"{path} ({layer}) includes {included} ({used})")
                if file.suffix == ".h" and not text.startswith("// "):
                    failures.append(f"{path} does not open with a line saying what it offers")
        self.assert_no_failures(failures)

    def test_readme_lists_them_in_order(self):
        self.assert_no_failures(readme_order_failures(self.top, self.layers))


if __name__ == "__main__":
    sys.exit(harness.run_tests(harness.required_options("--source", "--cmake")))

#!/usr/bin/python3
"""Every item of the program's menu table (MENU_ITEMS in menu/menu_items.h)
has what the suite needs of an item, so that a new one cannot pass
untested: its label in the model (MENU_LABELS in tests/expected_screens.py)
and a step choosing it in every_screen_steps, which the pipe, terminal and
web sessions follow; a picture (a step of PICTURE_STEPS in the model, which
tools/screen_pictures.py draws, and its file in docs/screens/); and, for an
item that measures (a run_ of measures/measure_screens.cpp), unit figures
in tests/body_measures_test.cpp for every function of
measures/body_measures.h it computes with, and a box
in the web page's alignment cases (BOXES in tests/web/layout_cases.py).
Each lack is said with the item and the file to add to. And every factor
of measures/body_measures.h (a new measure's too) is in the model and in
the factor lists that the arithmetic's properties are checked over."""
import inspect
import pathlib
import re
import sys

import harness
import expected_screens as model

TOP = pathlib.Path(__file__).resolve().parent.parent


def read(path):
    return (TOP / path).read_text(encoding="utf-8")


def menu_items():
    """The program's items: (code, the function that runs it)."""
    text = read("menu/menu_items.h")
    codes = {name: int(code) for name, code in
             re.findall(r"constexpr std::int32_t (MENU_\w+) = (-?\d+);", text)}
    return [(codes[name], run) for name, run in
            re.findall(r"\{(MENU_\w+), label_of\(LABEL_\w+\), (\w+)\}", text)]


def measuring_functions(run):
    """The functions of body_measures.h that the measure screen `run`
    computes with, or None where `run` is no measure screen."""
    screens = read("measures/measure_screens.cpp")
    body = re.search(r"^ScreenEnd " + run + r"\(\) \{\n(.*?)^\}", screens, re.M | re.S)
    if not body:
        return None
    declared = re.findall(r"^\S.*? (\w+)\(std::int32_t", read("measures/body_measures.h"), re.M)
    return [name for name in declared if re.search(r"\b" + name + r"\b", body.group(1))]


def code_of_steps(function):
    """The code that a model's steps function (average_weight_steps) types
    at the menu."""
    steps = function(*([170, 65][:len(inspect.signature(function).parameters)]))
    return int(steps[0][0])


def pictured(code):
    """The picture's name that screen_pictures.py draws after `code` is
    typed at the menu, or None."""
    steps = model.PICTURE_STEPS
    for at, (typed, _, _) in enumerate(steps):
        if at > 0 and typed == str(code) and steps[at - 1][1] == model.menu:
            for _, shown, name in steps[at:]:
                if name is not None:
                    return name
                if shown == model.menu:
                    return None
    return None


def lacks(code, run):
    """What item `code` (run by `run`) lacks, each with where to add it."""
    missing = []
    if code not in model.MENU_LABELS:
        missing.append("its label in the model (MENU_LABELS, tests/expected_screens.py)")
    if code not in model.menu_choices(model.every_screen_steps()):
        missing.append("a step choosing it in every_screen_steps (tests/expected_screens.py)")
    picture = pictured(code)
    if picture is None:
        missing.append("a picture: a step typing it at the menu, and the picture's name, in "
                       "PICTURE_STEPS (tests/expected_screens.py)")
    elif not (TOP / "docs" / "screens" / f"{picture}.svg").exists():
        missing.append(f"its picture docs/screens/{picture}.svg (tools/screen_pictures.py "
                       "--out docs/screens)")
    measuring = measuring_functions(run)
    if measuring is not None:
        figures = read("tests/body_measures_test.cpp")
        for name in measuring:
            if not re.search(r"\b" + name + r"\(", figures):
                missing.append(f"unit figures for {name} (tests/body_measures_test.cpp)")
        boxes = read("tests/web/layout_cases.py").split("\nBOXES = ", 1)[-1].split("\n\n", 1)[0]
        boxed = {code_of_steps(getattr(model, steps)) for steps in re.findall(r"\*(\w+_steps)\(",
                                                                               boxes)}
        if code not in boxed:
            missing.append("a box in the web alignment cases (BOXES, tests/web/layout_cases.py)")
    return missing


# Where each factor of the program must be named too.
FACTOR_LISTS = ("tests/expected_screens.py", "tests/body_measures_test.cpp",
                "tests/scale_down_exhaustive_test.cpp")


def factors():
    """The factors of body_measures.h (…_FACTOR), by name."""
    return re.findall(r"constexpr std::int64_t (\w+_FACTOR) =", read("measures/body_measures.h"))


class MenuItems(harness.TestCase):
    def test_every_item_has_what_an_item_needs(self):
        items = menu_items()
        self.assertGreaterEqual(len(items), 6, "menu/menu_items.h: MENU_ITEMS not found")
        failures = [f"menu item {code} ({run}, menu/menu_items.h) lacks {what}"
                    for code, run in items for what in lacks(code, run)]
        failures += [f"the model's menu item {code} is not in the program's MENU_ITEMS"
                     for code in sorted(set(model.MENU_LABELS) - {code for code, _ in items})]
        self.assert_no_failures(failures)

    def test_every_factor_is_checked(self):
        self.assertGreaterEqual(len(factors()), 3, "measures/body_measures.h: no factors found")
        failures = [f"{name} (measures/body_measures.h) is not named in {path}"
                    for path in FACTOR_LISTS for name in factors()
                    if not re.search(r"\b" + name + r"\b", read(path))]
        self.assert_no_failures(failures)

    def test_the_measures_are_found(self):
        """The reading above finds what it looks for: each measure screen
        computes with functions of body_measures.h."""
        self.assertTrue(measuring_functions("run_average_weight"))
        self.assertTrue(measuring_functions("run_obesity_degree"))
        self.assertIsNone(measuring_functions("show_about"))
        self.assertEqual(pictured(1), "average_weight")


if __name__ == "__main__":
    sys.exit(harness.run_tests())

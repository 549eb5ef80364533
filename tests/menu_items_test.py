#!/usr/bin/python3
"""Every item of the program's menu table (MENU_ITEMS in menu/menu_items.h)
is in the model's table of items (ITEMS in tests/expected_screens.py) with
the same code and label, and the other way round; and each has what the
suite needs of an item, so that a new one cannot pass half-made: its own
session case (tests/session_cases.py) that shows its screen, its picture
(docs/screens/), steps that type its code and show its screen in its
colour, and, for an item that measures (a run_ of
measures/measure_screens.cpp), a result box in the model whose rows end
where its rule does, each shown by a session case, and unit figures in
tests/body_measures_test.cpp for every function of measures/body_measures.h
it computes with. The tour of
every screen, the pictures' session, the page's boxes and the colours
looked for are made from ITEMS, so an item there is in all of them. Each
lack is said with the item and the file to add to. And every factor of
measures/body_measures.h (a new measure's too) is in the model and in the
factor lists that the arithmetic's properties are checked over."""
import pathlib
import re
import sys

import harness
import expected_screens as model
from expected_screens import bare_lines, spaces
import session_cases

TOP = pathlib.Path(__file__).resolve().parent.parent


def read(path):
    return (TOP / path).read_text(encoding="utf-8")


def menu_items():
    """The program's items: (code, the label's constant, the function that
    runs it)."""
    text = read("menu/menu_items.h")
    codes = {name: int(code) for name, code in
             re.findall(r"constexpr std::int32_t (MENU_\w+) = (-?\d+);", text)}
    return [(codes[name], label, run) for name, label, run in
            re.findall(r"\{(MENU_\w+), label_of\((LABEL_\w+)\), (\w+)\}", text)]


def program_labels():
    """The program's labels (menu/menu_texts.h), by their constants."""
    return dict(re.findall(r"constexpr auto (LABEL_\w+) = Utf8\(\"([^\"]*)\"\)",
                           read("menu/menu_texts.h")))


def measuring_functions(run):
    """The functions of body_measures.h that the measure screen `run`
    computes with, or None where `run` is no measure screen."""
    screens = read("measures/measure_screens.cpp")
    body = re.search(r"^ScreenEnd " + run + r"\(\) \{\n(.*?)^\}", screens, re.M | re.S)
    if not body:
        return None
    declared = re.findall(r"^\S.*? (\w+)\(std::int32_t", read("measures/body_measures.h"), re.M)
    return [name for name in declared if re.search(r"\b" + name + r"\b", body.group(1))]


def box_faults(box):
    """How the model's result `box` does not line up: a row that ends
    short of its rule or beyond it, at each number it must line up for."""
    if not box.lined_up:
        return ["numbers to line up its box's row at (lined_up of its Box, "
                "tests/expected_screens.py)"]
    return [f"a box whose row lines up: at {number} its row takes "
            f"{harness.display_columns(box.row(number))} columns, its rule "
            f"{box.indent} + {box.width} (its Box, tests/expected_screens.py)"
            for number in box.lined_up
            if harness.display_columns(box.row(number)) != box.indent + box.width]


def lacks(item, run, cases):
    """What the model's `item` (run by the program's `run`) lacks, each with
    where to add it."""
    missing = []
    steps = item.steps(*item.figures)
    if steps[0][0] != str(item.code):
        missing.append(f"steps that type its code first (they type {steps[0][0]!r}; its "
                       "steps in ITEMS, tests/expected_screens.py)")
    coloured = set()
    item.steps(*item.figures, in_colour=lambda colour, screen: coloured.add(colour) or screen)
    if coloured != ({item.colour} if item.colour else set()):
        missing.append(f"the colour its steps show it in ({sorted(coloured)}) as its colour in "
                       f"ITEMS ({item.colour}, tests/expected_screens.py)")
    if item.case not in cases:
        missing.append(f"its own session case {item.case!r} (tests/session_cases.py, named by "
                       "its case in ITEMS)")
    elif not set(bare_lines(item.shows)) <= set(bare_lines(cases[item.case][1])):
        missing.append(f"a session case that shows its screen: {item.case!r} "
                       "(tests/session_cases.py) never does")
    if not (TOP / "docs" / "screens" / f"{item.picture}.svg").exists():
        missing.append(f"its picture docs/screens/{item.picture}.svg (tools/screen_pictures.py "
                       "--out docs/screens)")
    measuring = measuring_functions(run)
    if measuring is not None:
        if item.box is None:
            missing.append("its result box (box= in ITEMS, tests/expected_screens.py)")
        else:
            missing += box_faults(item.box)
            shown = {line for _, written in cases.values() for line in bare_lines(written)}
            missing += [f"a session case that shows its row {item.box.row(number).strip()!r} "
                        "(tests/session_cases.py)" for number in item.box.lined_up
                        if not set(bare_lines(item.box.row(number))) <= shown]
        figures = read("tests/body_measures_test.cpp")
        for name in measuring:
            if not re.search(r"\b" + name + r"\(", figures):
                missing.append(f"unit figures for {name} (tests/body_measures_test.cpp)")
    return missing


def item_failures(items, labels, modelled, cases):
    """What differs between the program's `items` (with its `labels`) and
    the model's items `modelled`, and what each item lacks."""
    by_code = {item.code: item for item in modelled}
    failures = []
    for code, label, run in items:
        where = f"menu item {code} ({run}, menu/menu_items.h)"
        if code == model.MENU_QUIT:
            if labels.get(label) != model.QUIT_LABEL:
                failures.append(f"{where}: the model's QUIT_LABEL (tests/expected_screens.py) is "
                                f"{model.QUIT_LABEL!r}, the program's {label} (menu/menu_texts.h) "
                                f"{labels.get(label)!r}")
            continue
        if code not in by_code:
            failures.append(f"{where} is not in the model's ITEMS (tests/expected_screens.py)")
            continue
        item = by_code[code]
        if labels.get(label) != item.label:
            failures.append(f"{where}: its label in the model's ITEMS (tests/expected_screens.py) "
                            f"is {item.label!r}, the program's {label} (menu/menu_texts.h) "
                            f"{labels.get(label)!r}")
        failures += [f"{where} lacks {what}" for what in lacks(item, run, cases)]
    failures += [f"the model's item {code} (ITEMS, tests/expected_screens.py) is not in the "
                 "program's MENU_ITEMS (menu/menu_items.h)"
                 for code in sorted(set(by_code) - {code for code, _, _ in items})]
    return failures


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
        self.assert_no_failures(item_failures(items, program_labels(), model.ITEMS,
                                              session_cases.cases()))

    def test_every_factor_is_checked(self):
        self.assertGreaterEqual(len(factors()), 3, "measures/body_measures.h: no factors found")
        failures = [f"{name} (measures/body_measures.h) is not named in {path}"
                    for path in FACTOR_LISTS for name in factors()
                    if not re.search(r"\b" + name + r"\b", read(path))]
        self.assert_no_failures(failures)

    def test_a_half_made_item_is_named_with_what_it_lacks(self):
        """A new item at each stage of being made: what it lacks is said,
        and the file to add it to."""
        code = max(code for code, _, _ in menu_items()) + 1  # a code no item has
        program = [(code, "LABEL_BMI", "run_average_weight")]
        labels = {**program_labels(), "LABEL_BMI": f"{code}. BMIを求める"}
        cases = session_cases.cases()
        own = f"item_{code}"  # the name of its case and its picture
        bmi_box = model.Box(24, 27, lambda bmi: spaces(24) + (
            f"*あなたのBMIは約 {bmi} です。*" if bmi is not None else "*BMIなし*"),
            (22,))

        def bmi(**changed):
            made = dict(code=code, label=f"{code}. BMIを求める", case=own, screen="bmi_box",
                        shows=bmi_box.drawn(0), picture="average_weight", box=bmi_box,
                        steps=lambda height, in_colour=None: [(str(code), model.height_prompt),
                                                              (str(height), bmi_box.drawn(0))],
                        figures=(170,), other_figures=(180,))
            return model.Item(**{**made, **changed})
        with_case = {**cases, own: ("", model.height_prompt + bmi_box.drawn(22))}
        for item, in_cases, said in (
                (None, cases, f"menu item {code} (run_average_weight, menu/menu_items.h) is "
                 "not in the model's ITEMS (tests/expected_screens.py)"),
                (bmi(label=f"{code}.BMIを求める"), with_case,
                 f"its label in the model's ITEMS (tests/expected_screens.py) is '{code}.BMIを求め"
                 f"る', the program's LABEL_BMI (menu/menu_texts.h) '{code}. BMIを求める'"),
                (bmi(), cases, f"lacks its own session case '{own}' (tests/session_cases.py"),
                (bmi(), {**cases, own: ("", model.height_prompt)},
                 f"lacks a session case that shows its screen: '{own}'"),
                (bmi(picture=own), with_case, f"lacks its picture docs/screens/{own}.svg"),
                (bmi(box=None), with_case, "lacks its result box (box= in ITEMS"),
                (bmi(box=model.Box(24, 25, bmi_box.row, (22,))), with_case,
                 "lacks a box whose row lines up: at 22 its row takes 51 columns, its rule "
                 "24 + 25 (its Box, tests/expected_screens.py)"),
                (bmi(box=model.Box(24, 27, bmi_box.row, (22, None))), with_case,
                 "lacks a session case that shows its row '*BMIなし*' "
                 "(tests/session_cases.py)"),
                (bmi(steps=lambda height, in_colour=None: [("6", "")]), with_case,
                 "lacks steps that type its code first (they type '6'"),
                (bmi(colour=model.CYAN), with_case,
                 "lacks the colour its steps show it in ([]) as its colour in ITEMS (36"),
                (bmi(code=code + 1), with_case, f"the model's item {code + 1} (ITEMS, "
                 "tests/expected_screens.py) is not in the program's MENU_ITEMS")):
            with self.subTest(said=said):
                failures = item_failures(program, labels, (item,) if item else (), in_cases)
                self.assertTrue(any(said in failure for failure in failures), failures)
        self.assertEqual(item_failures(program, labels, (bmi(),), with_case), [])

    def test_the_measures_are_found(self):
        """The reading above finds what it looks for: each measure screen
        computes with functions of body_measures.h."""
        self.assertTrue(measuring_functions("run_average_weight"))
        self.assertTrue(measuring_functions("run_obesity_degree"))
        self.assertIsNone(measuring_functions("show_about"))
        self.assertEqual(program_labels()["LABEL_QUIT"], model.QUIT_LABEL)


if __name__ == "__main__":
    sys.exit(harness.run_tests())

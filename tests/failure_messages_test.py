#!/usr/bin/env python3
"""What a failure says. Where two outputs differ: the column is the one on
the screen (an ideographic space two columns, colours none), and the mark
stands under the first differing character of the line as printed, and the
failure names the model's screen and the program's constant that hold the
line. Many failures: each distinct one once, with its count."""
import sys
import unittest

import harness
from expected_screens import NAMED_SCREENS

CYAN, RESET = "\x1b[36m", "\x1b[0m"


class DifferingLine(unittest.TestCase):
    def test_column_and_mark(self):
        # (expected, got, column reported, the marked character of "got")
        cases = [
            ("abc", "abd", 3, "d"),
            ("\u3000誠にX", "\u3000誠にY", 7, "Y"),
            (f"あ{CYAN}X{RESET}", f"あ{CYAN}Y{RESET}", 3, "Y"),
            ("ab\x01c", "ab\x01d", 4, "d"),
        ]
        for expected, got, column, marked in cases:
            for encoding in ("utf-8", "cp932"):
                with self.subTest(expected=expected, encoding=encoding):
                    where, lines = harness.differing_line(
                        (got + "\n").encode(encoding), (expected + "\n").encode(encoding))
                    self.assertIn(f"column {column} ", where)
                    _, shown, mark = lines.split("\n")
                    shown = shown.removeprefix("  got:      ")
                    at = harness.display_columns(mark.removeprefix("            ").rstrip("^"))
                    prefix = next(shown[:i] for i in range(len(shown) + 1)
                                  if harness.display_columns(shown[:i]) >= at)
                    self.assertEqual(shown[len(prefix)], marked, lines)

    def test_names_the_model_and_the_program(self):
        # (the model's screen, a row of it, the program's constant it names)
        cases = [
            ("start_question", 0, "START_QUESTION in menu/menu_texts.h"),
            ("about", 2, "ABOUT_LINE_2 in menu/information_texts.h"),
            ("daily_calories_box", 1, "DAILY_CALORIES_RESULT in measures/measure_texts.h"),
            ("not_a_number_hint", 0, "NOT_A_NUMBER_HINT in menu/dialog.h"),
        ]
        for name, row, constant in cases:
            line = [row for row in NAMED_SCREENS[name].splitlines() if row.strip()][row]
            with self.subTest(name=name):
                _, lines = harness.differing_line((line + "X\n").encode(), (line + "\n").encode())
                self.assertIn(f"expected from {name} in tests/expected_screens.py", lines)
                self.assertIn(f"the program's {constant})", lines)

    def test_each_failure_said_once(self):
        case = harness.TestCase()
        with self.assertRaises(AssertionError) as raised:
            case.assert_no_failures(["a", "b", "a", "", "a"], "5 failures")
        self.assertEqual(str(raised.exception), "a (3 times)\nb\n5 failures")

    def test_ideographic_space_kept(self):
        self.assertEqual(harness.readable("\u3000a\x07"), "\u3000a\\x07")


if __name__ == "__main__":
    sys.exit(harness.run_tests())

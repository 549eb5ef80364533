#!/usr/bin/env python3
"""The model's own session through every screen, which the pipe, terminal
and web tests drive, visits every item of the menu: an item added to the
menu without a step there would go untested by them."""
import sys
import unittest

import harness
from expected_screens import MENU_LABELS, every_screen_steps, menu_choices


class EveryScreenSteps(unittest.TestCase):
    def test_visits_every_menu_item(self):
        missing = set(MENU_LABELS) - set(menu_choices(every_screen_steps()))
        self.assertFalse(missing, f"menu items never chosen in every_screen_steps: {missing}")


if __name__ == "__main__":
    sys.exit(harness.run_tests())

#!/usr/bin/python3
"""The web page in a browser, served from 127.0.0.1: one case of the case
modules (typing, layout, the page around the session, offline and
releases), in Chromium, in WebKit or in Firefox (Chromium and Firefox
headless, or in an Xvfb display of their own where a case presses keys on
the window; WebKit always in one).

    web_test.py --site SITE-FOLDER --case CASE [--browser chromium|webkit|firefox]
    web_test.py --list [--browser chromium|webkit|firefox]   (the cases a browser runs)
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import hand_cases  # noqa: E402
import harness  # noqa: E402

import layout_cases  # noqa: E402
import offline_cases  # noqa: E402
import page_cases  # noqa: E402
import typing_cases  # noqa: E402
import view_cases  # noqa: E402
from browsers import EVERY_ENGINE, browser, serve  # noqa: E402
from selenium.common.exceptions import WebDriverException  # noqa: E402

# Each case, the function that checks it and the browsers it runs in.
CASES = {**typing_cases.CASES, **layout_cases.CASES, **view_cases.CASES, **page_cases.CASES,
         **offline_cases.CASES, **hand_cases.CASES}


class WebCase(harness.TestCase):
    def test_case(self):
        case, engine = harness.options.case, harness.options.browser
        check, engines = CASES[case]
        if engine not in engines:
            self.skipTest(f"{case} runs in {', '.join(engines)} only")
        try:
            driver = browser(engine, windowed=getattr(check, "windowed", False),
                             firefox_preferences=getattr(check, "firefox_preferences", None))
        except WebDriverException as error:
            if engine == "chromium" and hasattr(os, "geteuid") and os.geteuid() != 0:
                # Chromium's sandbox needs user namespaces (or its setuid
                # helper), which a chroot or a locked-down container lacks;
                # only root may go without it here.
                self.skipTest(f"Chromium could not start as this user ({error.msg}); its "
                              "sandbox needs user namespaces, which this machine may lack: run "
                              "the web tests where Chromium starts, or as root")
            raise
        try:
            with serve(harness.options.site) as site:
                failures = check(driver, site)
        finally:
            driver.quit()
        self.assert_no_failures(failures, f"{case} in {engine}: {len(failures)} failures")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site")
    parser.add_argument("--case", choices=sorted(CASES))
    parser.add_argument("--browser", choices=EVERY_ENGINE, default="chromium")
    parser.add_argument("--list", action="store_true", help="the cases the browser runs")
    args, _ = parser.parse_known_args()
    if args.list:
        print(";".join(name for name, (_, engines) in CASES.items() if args.browser in engines))
        return 0
    if not args.site or not args.case:
        parser.error("--site and --case are needed")
    return harness.run_tests(parser)


if __name__ == "__main__":
    sys.exit(main())

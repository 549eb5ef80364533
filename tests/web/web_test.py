#!/usr/bin/python3
"""The web page in a browser, served from 127.0.0.1: one case of the case
modules (typing, layout, the page around the session, offline and
releases), in headless Chromium or in WebKit.

    web_test.py --site SITE-FOLDER --case CASE [--browser chromium|webkit]
    web_test.py --list [--browser chromium|webkit]   (the cases a browser runs)
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import report  # noqa: E402

import layout_cases  # noqa: E402
import offline_cases  # noqa: E402
import page_cases  # noqa: E402
import typing_cases  # noqa: E402
from browsers import browser, serve  # noqa: E402
from selenium.common.exceptions import WebDriverException  # noqa: E402

# CTest's word for a case that cannot run on this machine.
SKIPPED = 77

# Each case, the function that checks it and the browsers it runs in.
CASES = {**typing_cases.CASES, **layout_cases.CASES, **page_cases.CASES, **offline_cases.CASES}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site")
    parser.add_argument("--case", choices=sorted(CASES))
    parser.add_argument("--browser", choices=("chromium", "webkit"), default="chromium")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    if args.list:
        print(";".join(name for name, (_, engines) in CASES.items() if args.browser in engines))
        return 0
    if not args.site or not args.case:
        parser.error("--site and --case are needed")
    check, engines = CASES[args.case]
    if args.browser not in engines:
        print(f"{args.case} runs in {', '.join(engines)} only")
        return 2
    try:
        driver = browser(args.browser)
    except WebDriverException as error:
        if args.browser == "chromium" and hasattr(os, "geteuid") and os.geteuid() != 0:
            # Chromium's sandbox needs user namespaces (or its setuid helper),
            # which a chroot or a locked-down container lacks; only root may
            # go without it here.
            print(f"skipped: Chromium could not start as this user ({error.msg}); its sandbox "
                  "needs user namespaces, which this machine may lack: run the web tests where "
                  "Chromium starts, or as root")
            return SKIPPED
        raise
    site = serve(args.site)
    try:
        failures = check(driver, site)
    finally:
        driver.quit()
        site.stop()
    return report(failures, f"{args.case} in {args.browser}: {len(failures)} failures")


if __name__ == "__main__":
    sys.exit(main())

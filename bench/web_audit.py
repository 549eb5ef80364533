#!/usr/bin/python3
"""Audits the web page as a real host serves it (gzip): Lighthouse's
scores on its mobile settings, in Debian's Chromium, and axe-core's WCAG 2.1
A and AA violations at the start, at a result and at the end of a session,
in each engine (an engine computes the colours an audit reads its own way).
Figures to read, not a test (goals: Performance at least 98 as the median
of three runs, on a quiet machine; Accessibility, Best Practices and SEO
100; no axe-core violations).

    (cd bench && npm ci)   # Lighthouse and axe-core, as bench/package-lock.json pins them
    bench/web_audit.py --site build-web/site [--runs 3]
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

bench = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(bench.parent / "tests"))
sys.path.insert(0, str(bench.parent / "tests" / "web"))
from browsers import EVERY_ENGINE, Site, browser  # noqa: E402
from expected_screens import average_weight_steps, menu, quit_text  # noqa: E402
from page_driver import run_session  # noqa: E402

CATEGORIES = ("performance", "accessibility", "best-practices", "seo")


def lighthouse(url):
    flags = "--headless --disable-gpu --no-first-run --disable-background-networking"
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags += " --no-sandbox"  # Chromium does not start as root without it
    with tempfile.TemporaryDirectory() as folder:
        report = pathlib.Path(folder) / "report.json"
        subprocess.run(
            ["node", str(bench / "node_modules" / "lighthouse" / "cli" / "index.js"), url,
             "--output=json", f"--output-path={report}", "--quiet", f"--chrome-flags={flags}",
             "--only-categories=" + ",".join(CATEGORIES)],
            check=True, env=dict(os.environ, CHROME_PATH=os.environ.get("CHROMIUM",
                                                                        "/usr/bin/chromium")))
        found = json.loads(report.read_text())
    scores = {name: round(found["categories"][name]["score"] * 100) for name in CATEGORIES}
    # The main thread's long tasks, which make the blocking time: where each
    # comes from and how long it took (on the throttled processor).
    tasks = found["audits"].get("long-tasks", {}).get("details", {}).get("items", [])
    print("long tasks: " + ", ".join(
        f"{pathlib.PurePosixPath(task.get('url', '?')).name or task.get('url')} "
        f"{task['duration']:.0f} ms at {task['startTime']:.0f} ms" for task in tasks))
    failing = []
    for name in CATEGORIES:
        for reference in found["categories"][name]["auditRefs"]:
            audit = found["audits"][reference["id"]]
            if reference.get("weight", 0) > 0 and audit.get("score") is not None \
                    and audit["score"] < 1:
                failing.append(f"{name}: {audit['id']} {audit.get('displayValue', '')}".strip())
    return scores, failing


def axe_violations(driver):
    source = (bench / "node_modules" / "axe-core" / "axe.min.js").read_text()
    driver.execute_script(source)
    found = driver.execute_async_script("""
const done = arguments[arguments.length - 1];
axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})
  .then((result) => done(result.violations.map((v) => v.id + ' (' + v.nodes.length + ')')));""")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    site = Site(args.site, gzipped=True)
    url = site.url()
    try:
        runs = [lighthouse(url) for _ in range(args.runs)]
        scores = {name: statistics.median(run[0][name] for run in runs) for name in CATEGORIES}
        failing = sorted({audit for run in runs for audit in run[1]})
        violations = {}
        for engine in EVERY_ENGINE:
            driver = browser(engine)
            try:
                run_session(driver, url, [], ends=False)
                violations[f"start, {engine}"] = axe_violations(driver)
                run_session(driver, url, [("1", menu), *average_weight_steps(170)], ends=False)
                violations[f"a result, {engine}"] = axe_violations(driver)
                run_session(driver, url, [("0", quit_text)])
                violations[f"the end, {engine}"] = axe_violations(driver)
            finally:
                driver.quit()
    finally:
        site.stop()
    print(f"Lighthouse, mobile, the median of {len(runs)}: "
          + ", ".join(f"{name} {score:g}" for name, score in scores.items())
          + " (goals: performance at least 98, the others 100)")
    print("performance in each run: " + ", ".join(str(run[0]["performance"]) for run in runs))
    print("audits that cost points: " + ("; ".join(failing) or "none"))
    for moment, found in violations.items():
        print(f"axe-core WCAG 2.1 AA at {moment}: {len(found)} violations"
              + (f" ({', '.join(found)})" if found else "") + " (goal 0)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

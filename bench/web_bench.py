#!/usr/bin/python3
"""Times the web page in headless Chromium from navigation start until the
start question is drawn on its terminal (and until it is in the terminal's
buffer), against a floor page that writes the same start screen into
xterm.js with no program, and prints the site's size gzipped. Figures to
read, not a test (goals: drawn at most 1.2x the floor, at most 130 KiB
gzipped).

    bench/web_bench.py --site build-web/site [--runs N]
"""
import argparse
import gzip
import json
import pathlib
import shutil
import statistics
import sys
import tempfile

top = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(top / "tests"))
sys.path.insert(0, str(top / "tests" / "web"))
from expected_screens import banner, start_question  # noqa: E402
from harness import wait_until  # noqa: E402
from browsers import browser, serve  # noqa: E402

SHOWN = "続行なら「1」を終了なら「00」を入力してください。"
# The same start screen, as the program writes it to a terminal.
START_SCREEN = "\x1b[36m" + banner + "\x1b[0m" + start_question
FLOOR_PAGE = """<!doctype html>
<html lang="ja"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>floor</title><link rel="icon" href="favicon.ico">
<link rel="stylesheet" href="%(css)s"></head>
<body><div id="terminal"></div>
<script type="module">
import { Terminal } from "./%(module)s";
const terminal = new Terminal({ cols: 80, rows: 25, convertEol: true, screenReaderMode: true });
window.mirokante = { terminal };
terminal.open(document.getElementById("terminal"));
terminal.write(%(screen)s);
</script></body></html>
"""
# Notes when the start question is first in each page's terminal: in its
# buffer, as soon as xterm.js has parsed it (the terminal is hooked as the
# page makes it), and drawn, as soon as the terminal's rows show it. (A
# timer polling for it would run only between the page's tasks, late by as
# much as the task that holds it up.)
WATCH = """
window.__shown = null;
window.__drawn = null;
const wanted = %s;
let kept;
Object.defineProperty(window, "mirokante", {
  configurable: true,
  get() { return kept; },
  set(value) {
    kept = value;
    const terminal = value && value.terminal;
    if (!terminal || window.__hooked) return;
    window.__hooked = true;
    const parsed = terminal.onWriteParsed(() => {
      const buffer = terminal.buffer.active;
      for (let y = 0; y < buffer.length; y++) {
        if (buffer.getLine(y).translateToString(true).includes(wanted)) {
          window.__shown = performance.now();
          parsed.dispose();
          return;
        }
      }
    });
  },
});
new MutationObserver((changes, observer) => {
  const rows = document.querySelector(".xterm-rows");
  if (rows && rows.textContent.includes(wanted)) {
    window.__drawn = performance.now();
    observer.disconnect();
  }
}).observe(document, { subtree: true, childList: true, characterData: true });
""" % json.dumps(SHOWN)


def times_to_start_question(driver, url):
    """When the start question was in the buffer, and when it was drawn."""
    driver.get(url)
    if not wait_until(lambda: driver.execute_script("return window.__shown && window.__drawn")):
        raise RuntimeError(f"{url}: the start question never appeared")
    return driver.execute_script("return [window.__shown, window.__drawn]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    size = sum(len(gzip.compress(path.read_bytes(), 9)) for path in site.rglob("*")
               if path.is_file())
    with tempfile.TemporaryDirectory() as folder:
        served = pathlib.Path(folder) / "site"
        shutil.copytree(site, served)
        # xterm.js under the names the site gives it, after its content.
        xterm = {path.suffix: path.relative_to(served).as_posix()
                 for path in (served / "xterm").glob("xterm.*")}
        (served / "floor.html").write_text(FLOOR_PAGE % {
            "css": xterm[".css"], "module": xterm[".mjs"], "screen": json.dumps(START_SCREEN)},
            encoding="utf-8")
        server = serve(str(served))
        driver = browser()
        try:
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            # Every load from the server, not from the page's own worker.
            driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
            base = f"http://127.0.0.1:{server.port}"
            times = {"page": [], "floor": []}
            for _ in range(args.runs):  # side by side, so that drift hits both
                times["page"].append(times_to_start_question(driver, f"{base}/index.html"))
                times["floor"].append(times_to_start_question(driver, f"{base}/floor.html"))
        finally:
            driver.quit()
            server.stop()
    for which, what in ((1, "drawn"), (0, "in the buffer")):
        page, floor = (statistics.median(time[which] for time in times[name])
                       for name in ("page", "floor"))
        goal = "; goal at most 1.2x" if which == 1 else ""
        print(f"start question {what}: {page:.1f} ms against the floor's {floor:.1f} ms: "
              f"{page / floor:.2f}x (medians of {args.runs} cold loads each{goal})")
    print(f"site gzipped: {size / 1024:.1f} KiB (goal at most 130 KiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The web page in headless Chromium, served from 127.0.0.1: sessions typed
a key at a time, each answer once the screen has settled, must leave the
terminal holding the screens a terminal shows, with the echo of each answer;
the banner is cyan and the version dark yellow; Enter or the button after
the end starts again; what an input method composes arrives once; nothing
is asked of another origin and nothing is logged as an error; a phone's
window, upright or on its side, keeps 80 columns with no sideways scroll
and a tap opens a numeric keyboard.

    web_test.py --site SITE-FOLDER --case CASE
    (cases: sessions, colours, again, input_method, origin, phone)
"""
import argparse
import functools
import http.server
import os
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from expected_screens import (about, average_weight_box, banner, continue_prompt,  # noqa: E402
                              daily_calories_box, height_prompt, menu, not_a_number_hint,
                              obesity_box, obesity_height_prompt, quit_text, start_question,
                              version, weight_prompt)
from harness import first_difference, report, wait_until  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

SETTLE_SECONDS = 10
CTRL_D = "ctrl-d"
START = banner + start_question
# Each session: what is typed, a line at a time (or Ctrl+D), and what the
# program must have shown after it.
SESSIONS = {
    "every_item": [
        ("1", menu), ("1", height_prompt), ("170", average_weight_box(60) + continue_prompt(2)),
        ("1", menu), ("2", height_prompt), ("170", daily_calories_box(1907) + continue_prompt(2)),
        ("1", menu), ("3", obesity_height_prompt), ("170", weight_prompt),
        ("65", obesity_box(14) + continue_prompt(2)),
        ("1", menu), ("11", version + continue_prompt(5)),
        ("1", menu), ("22", about + continue_prompt(3)),
        ("1", menu), ("0", quit_text)],
    "dropped_lines": [
        ("abc", not_a_number_hint + start_question), ("1", menu), ("1", height_prompt),
        ("１７０", not_a_number_hint + height_prompt),
        ("170.5", average_weight_box(60) + continue_prompt(2) + not_a_number_hint
         + continue_prompt(2)),
        ("1", menu), ("00", quit_text)],
    "two_numbers_on_a_line": [
        ("1", menu), ("1 170", height_prompt + average_weight_box(60) + continue_prompt(2)),
        ("1 0", menu + quit_text)],
    "ctrl_d": [("1", menu), ("12", menu), (CTRL_D, quit_text)],
    "backspace": [("2\b1", menu), ("0", quit_text)],
}

BUFFER_TEXT = """
const buffer = window.mirokante.terminal.buffer.active;
const lines = [];
for (let y = 0; y < buffer.length; y++) lines.push(buffer.getLine(y).translateToString(true));
return lines.join("\\n");
"""


def serve(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("CHROMIUM", "/usr/bin/chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium does not start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")
    return webdriver.Chrome(service=Service(driver), options=options)


def tidy(text):
    """Lines without their trailing blanks, and no empty lines at the end."""
    return "\n".join(line.rstrip() for line in text.split("\n")).rstrip("\n")


def shown(driver):
    return tidy(driver.execute_script(BUFFER_TEXT))


def settles_at(driver, expected):
    """Waits until the terminal shows `expected`; what it shows at the end."""
    wait_until(lambda: shown(driver) == tidy(expected), SETTLE_SECONDS)
    return shown(driver)


def keyboard(driver):
    """The element that takes the terminal's keys."""
    return driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")


def type_line(driver, typed):
    keys = keyboard(driver)
    if typed == CTRL_D:
        ActionChains(driver).key_down(Keys.CONTROL).send_keys("d").key_up(Keys.CONTROL).perform()
        return ""
    for key in typed:
        keys.send_keys(Keys.BACKSPACE if key == "\b" else key)
    keys.send_keys(Keys.ENTER)
    # What the terminal echoes: the line as it stands when Enter is pressed.
    line = ""
    for key in typed:
        line = line[:-1] if key == "\b" else line + key
    return line + "\n"


def run_session(driver, url, steps, ends=True):
    driver.get(url)
    expected = START
    now = settles_at(driver, expected)
    for typed, screens in steps:
        if now != tidy(expected):
            break
        expected += type_line(driver, typed) + screens
        now = settles_at(driver, expected)
    if now != tidy(expected):
        return [f"after typing up to {typed!r}: " + first_difference(now, tidy(expected))]
    if ends and not ended_shown(driver):
        return ["the page does not say that the program has ended"]
    return []


def ended_shown(driver):
    return wait_until(
        lambda: driver.execute_script("return !document.getElementById('ended').hidden"),
        SETTLE_SECONDS)


def check_sessions(driver, url):
    failures = []
    for name, steps in SESSIONS.items():
        failures += [f"{name}: {failure}" for failure in run_session(driver, url, steps)]
    return failures


def cell_colour(driver, text, column):
    """The palette colour of one cell of the first row that holds `text`."""
    return driver.execute_script("""
const [text, column] = arguments;
const buffer = window.mirokante.terminal.buffer.active;
for (let y = 0; y < buffer.length; y++) {
  const line = buffer.getLine(y);
  if (line.translateToString(true).includes(text)) {
    const cell = line.getCell(column);
    return cell.isFgPalette() ? cell.getFgColor() : -1;
  }
}
return null;""", text, column)


def check_colours(driver, url):
    failures = run_session(driver, url, [("1", menu), ("11", version + continue_prompt(5))],
                           ends=False)
    for what, text, column, expected in (("banner", "ミロカンテ・ヨルスバ「β版」*", 28, 6),
                                         ("version line", "Ver0.0", 17, 3),
                                         ("menu", "00.アプリケーションの終了", 7, -1)):
        got = cell_colour(driver, text, column)
        if got != expected:
            failures.append(f"the {what} has colour {got}, expected {expected}")
    return failures


def check_again(driver, url):
    failures = run_session(driver, url, [("0", quit_text)])
    keyboard(driver).send_keys(Keys.ENTER)
    now = settles_at(driver, START)
    if now != tidy(START):
        failures.append("Enter after the end: " + first_difference(now, tidy(START)))
    failures += run_session(driver, url, [("1", menu), ("0", quit_text)])
    driver.find_element(By.ID, "again").click()
    now = settles_at(driver, START)
    if now != tidy(START):
        failures.append("the button after the end: " + first_difference(now, tidy(START)))
    return failures


def check_input_method(driver, url):
    """What a Japanese input method composes and then commits arrives as if
    typed, once; the full-width digits are then not a number."""
    driver.get(url)
    failures = []
    now = settles_at(driver, START)
    keyboard(driver).click()
    for composing in ("１", "１７", "１７０"):
        driver.execute_cdp_cmd("Input.imeSetComposition", {
            "text": composing, "selectionStart": len(composing), "selectionEnd": len(composing)})
    driver.execute_cdp_cmd("Input.insertText", {"text": "１７０"})
    keyboard(driver).send_keys(Keys.ENTER)
    expected = START + "１７０\n" + not_a_number_hint + start_question
    now = settles_at(driver, expected)
    if now != tidy(expected):
        failures.append("composed input: " + first_difference(now, tidy(expected)))
    return failures


def check_origin(driver, url):
    failures = run_session(driver, url, [("1", menu), ("22", about + continue_prompt(3)),
                                         ("1", menu), ("0", quit_text)])
    asked = driver.execute_script(
        "return performance.getEntriesByType('resource').map((entry) => entry.name)"
        ".concat([location.href])")
    origin = driver.execute_script("return location.origin")
    failures += [f"a request to another origin: {name}" for name in asked
                 if not name.startswith(origin + "/")]
    for names in ("favicon.ico", "xterm/xterm.css", "mirokante.wasm"):
        if not any(name.endswith("/" + names) for name in asked):
            failures.append(f"{names} was never loaded")
    failures += [f"logged: {entry['message']}" for entry in driver.get_log("browser")
                 if entry["level"] in ("SEVERE", "WARNING")]
    return failures


def check_phone(driver, url):
    failures = []
    for width, height in ((390, 844), (844, 390)):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
        failures += [f"{width} x {height}: {failure}"
                     for failure in run_session(driver, url, [("1", menu), ("0", quit_text)])]
        sizes = driver.execute_script("""
const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
return {cols: window.mirokante.terminal.cols, scroll: document.documentElement.scrollWidth,
        right: screen.right};""")
        # Against the device's width: a phone's browser widens its layout to
        # whatever the page's content needs.
        keyboard = driver.execute_script("""
const keys = window.mirokante.terminal.textarea;
document.querySelector('.xterm-screen').dispatchEvent(new MouseEvent('click', {bubbles: true}));
return {inputmode: keys.getAttribute('inputmode'), focused: document.activeElement === keys};""")
        if keyboard != {"inputmode": "numeric", "focused": True}:
            failures.append(f"{width} x {height}: a tap gives no numeric keyboard ({keyboard})")
        if sizes["cols"] != 80:
            failures.append(f"{width} x {height}: {sizes['cols']} columns")
        if sizes["scroll"] > width or sizes["right"] > width:
            failures.append(f"{width} x {height}: scrolls sideways ({sizes})")
    return failures


CASES = {"sessions": check_sessions, "colours": check_colours, "again": check_again,
         "input_method": check_input_method, "origin": check_origin, "phone": check_phone}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    args = parser.parse_args()
    server = serve(args.site)
    driver = browser()
    try:
        failures = CASES[args.case](driver, f"http://127.0.0.1:{server.server_port}/index.html")
    finally:
        driver.quit()
        server.shutdown()
    return report(failures, f"{args.case}: {len(failures)} failures")


if __name__ == "__main__":
    sys.exit(main())

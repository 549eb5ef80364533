#!/usr/bin/python3
"""The web page in headless Chromium, served from 127.0.0.1: sessions typed
a key at a time, each answer once the screen has settled, must leave the
terminal holding the screens a terminal shows, with the echo of each answer;
the banner is cyan and the version dark yellow; Enter or the button after
the end starts again; what an input method composes, or a keyboard inserts
without keys, arrives once; nothing is asked of another origin and nothing
is logged as an error; the page says what it needs of a page (description,
content security policy, zoom); a phone's window, upright or on its side,
keeps 80 columns with no sideways scroll and a tap opens a numeric keyboard;
at desktop, tablet and phone sizes the terminal and the bar below it fit
the window at the start, at a result and at the end, and a turned phone
gets the rows of a fresh load; keys that are not text put nothing into a
line, and Backspace erases what the screen shows; every box's edge stands
in its border's column, in the pixels drawn; the page says that it loads,
that it could not, and that the session has ended, answers what was typed
while it loaded, and lets Tab reach its button; Ctrl+C copies a selection.

The page has a manifest with its icons, and after one visit it works with
the server gone, a changed site is seen by the second load, and a host
where no service worker may run is served all the same.

    web_test.py --site SITE-FOLDER --case CASE [--browser chromium|webkit]
    (the cases and the browsers each runs in: CASES below)
"""
import argparse
import os
import sys
import pathlib
import shutil
import subprocess
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from expected_screens import (MENU_LABELS, TITLE, VERSION, about, average_weight,  # noqa: E402
                              average_weight_box, banner, continue_prompt, daily_calories,
                              daily_calories_box, height_prompt, menu, not_a_number_hint,
                              obesity_box, obesity_degree, obesity_height_prompt, quit_text,
                              start_question, version, weight_prompt)
from harness import first_difference, report, wait_until  # noqa: E402

from browsers import browser, chromium, emulate, is_chromium, serve  # noqa: E402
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
        ("1", menu), ("1", height_prompt), ("170", average_weight_box(average_weight(170)) + continue_prompt(2)),
        ("1", menu), ("2", height_prompt), ("170", daily_calories_box(daily_calories(170)) + continue_prompt(2)),
        ("1", menu), ("3", obesity_height_prompt), ("170", weight_prompt),
        ("65", obesity_box(obesity_degree(170, 65)) + continue_prompt(2)),
        ("1", menu), ("11", version + continue_prompt(5)),
        ("1", menu), ("22", about + continue_prompt(3)),
        ("1", menu), ("0", quit_text)],
    "dropped_lines": [
        ("abc", not_a_number_hint + start_question), ("1", menu), ("1", height_prompt),
        ("１７０", not_a_number_hint + height_prompt),
        ("170.5", average_weight_box(average_weight(170)) + continue_prompt(2) + not_a_number_hint
         + continue_prompt(2)),
        ("1", menu), ("00", quit_text)],
    "two_numbers_on_a_line": [
        ("1", menu), ("1 170", height_prompt + average_weight_box(average_weight(170)) + continue_prompt(2)),
        ("1 0", menu + quit_text)],
    "ctrl_d": [("1", menu), ("12", menu), (CTRL_D, quit_text)],
    "backspace": [("2\b1", menu), ("0", quit_text)],
}

# WebKitWebDriver returns from get() before the page's module has run, so
# the terminal may not be there yet.
BUFFER_TEXT = """
if (!window.mirokante) return "";
const buffer = window.mirokante.terminal.buffer.active;
const lines = [];
for (let y = 0; y < buffer.length; y++) lines.push(buffer.getLine(y).translateToString(true));
return lines.join("\\n");
"""


def tidy(text):
    """Lines without their trailing blanks, and no empty lines at the end."""
    return "\n".join(line.rstrip() for line in text.split("\n")).rstrip("\n")


def shown(driver):
    return tidy(driver.execute_script(BUFFER_TEXT))


def settles_at(driver, expected):
    """Waits until the terminal shows `expected`; what it shows at the end."""
    wait_until(lambda: shown(driver) == tidy(expected), SETTLE_SECONDS)
    return shown(driver)


def differences(driver, expected, what):
    """Waits until the terminal shows `expected`; [] if it does, else where
    it differs, said of `what`."""
    now = settles_at(driver, expected)
    return [] if now == tidy(expected) else [f"{what}: " + first_difference(now, tidy(expected))]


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
        lambda: driver.execute_script("return !document.getElementById('again').hidden"),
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
    for what, text, column, expected in (("banner", TITLE + "*", 28, 6),
                                         ("version line", "Ver" + VERSION, 17, 3),
                                         ("menu", MENU_LABELS[0], 7, -1)):
        got = cell_colour(driver, text, column)
        if got != expected:
            failures.append(f"the {what} has colour {got}, expected {expected}")
    return failures


def check_again(driver, url):
    failures = run_session(driver, url, [("0", quit_text)])
    keyboard(driver).send_keys(Keys.ENTER)
    failures += differences(driver, START, "Enter after the end")
    failures += run_session(driver, url, [("1", menu), ("0", quit_text)])
    driver.find_element(By.ID, "again").click()
    failures += differences(driver, START, "the button after the end")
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
    failures += differences(driver, expected, "composed input")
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
    failures += logged_problems(driver)
    return failures


def logged_problems(driver):
    """Errors and warnings the page logged; not the software renderer's own
    notes on its speed (GL Driver Message), which no page can change. Only
    Chromium's driver hands the page's log over."""
    if not is_chromium(driver):
        return []
    return [f"logged: {entry['message']}" for entry in driver.get_log("browser")
            if entry["level"] in ("SEVERE", "WARNING") and "GL Driver Message" not in entry["message"]]


def check_phone(driver, url):
    failures = []
    for width, height in ((390, 844), (844, 390)):
        emulate(driver, width, height, True)
        failures += [f"{width} x {height}: {failure}"
                     for failure in run_session(driver, url, [("1", menu), ("0", quit_text)])]
        sizes = driver.execute_script("""
const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
return {cols: window.mirokante.terminal.cols, scroll: document.documentElement.scrollWidth,
        right: screen.right, window: window.innerWidth};""")
        # Against the device's width: a phone's browser widens its layout to
        # whatever the page's content needs. (WebKit's window may be wider
        # than asked: see emulate.)
        width = width if is_chromium(driver) else sizes["window"]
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


# Desktop, tablet upright, phone upright, phone on its side.
SIZES = ((1280, 800, False), (768, 1024, True), (390, 844, True), (844, 390, True))

LAYOUT = """
const box = (element) => element.getBoundingClientRect();
const screen = box(document.querySelector('.xterm-screen'));
const bar = box(document.getElementById('bar'));
const again = document.getElementById('again');
const terminal = window.mirokante.terminal;
return {cols: terminal.cols, rows: terminal.rows, screenBottom: screen.bottom,
        screenRight: screen.right, barBottom: bar.bottom, barRight: bar.right,
        againBottom: again.hidden ? 0 : box(again).bottom,
        scrollHeight: document.documentElement.scrollHeight,
        scrollWidth: document.documentElement.scrollWidth,
        scrolled: window.scrollY, height: window.innerHeight, width: window.innerWidth};"""


def misfits(driver, where):
    """How the terminal, the bar and its button overflow the window."""
    layout = driver.execute_script(LAYOUT)
    failures = []
    if layout["cols"] != 80:
        failures.append(f"{where}: {layout['cols']} columns")
    height, width = layout["height"], layout["width"]
    for name in ("screenBottom", "barBottom", "againBottom", "scrollHeight"):
        if layout[name] > height + 0.5:
            failures.append(f"{where}: {name} {layout[name]} below the window's {height} px")
    for name in ("screenRight", "barRight", "scrollWidth"):
        if layout[name] > width + 0.5:
            failures.append(f"{where}: {name} {layout[name]} beyond the window's {width} px")
    if layout["scrolled"] != 0:
        failures.append(f"{where}: the page is scrolled by {layout['scrolled']} px")
    return failures


def rows(driver):
    return driver.execute_script("return window.mirokante.terminal.rows")


def check_fit(driver, url):
    """At each size: the start, a result and the end fit the window."""
    failures = []
    for width, height, phone in SIZES:
        size = f"{width} x {height}"
        emulate(driver, width, height, phone)
        driver.get(url)
        settles_at(driver, START)
        failures += misfits(driver, f"{size}, at the start")
        failures += run_session(driver, url, [("1", menu), ("1", height_prompt),
                                              ("170", average_weight_box(average_weight(170)) + continue_prompt(2))],
                                ends=False)
        failures += misfits(driver, f"{size}, at a result")
        type_line(driver, "1")
        type_line(driver, "0")
        if not ended_shown(driver):
            failures.append(f"{size}: the end was not shown")
        failures += misfits(driver, f"{size}, at the end")
    # A phone turned on its side and back has the rows of a fresh load.
    emulate(driver, 390, 844, True)
    driver.get(url)
    settles_at(driver, START)
    upright = rows(driver)
    emulate(driver, 844, 390, True)
    wait_until(lambda: rows(driver) < upright, SETTLE_SECONDS)
    on_its_side = rows(driver)
    failures += misfits(driver, "turned on its side")
    emulate(driver, 390, 844, True)
    wait_until(lambda: rows(driver) == upright, SETTLE_SECONDS)
    if rows(driver) != upright:
        failures.append(f"turned and turned back: {rows(driver)} rows, a fresh load has {upright}"
                        f" ({on_its_side} on its side)")
    failures += misfits(driver, "turned back")
    return failures


# Keys that are not text, each as it reaches the page.
NOT_TEXT = {"Left": Keys.LEFT, "Right": Keys.RIGHT, "Up": Keys.UP, "Down": Keys.DOWN,
            "Home": Keys.HOME, "End": Keys.END, "Delete": Keys.DELETE, "PageUp": Keys.PAGE_UP,
            "PageDown": Keys.PAGE_DOWN, "Insert": Keys.INSERT, "F1": Keys.F1, "F5": Keys.F5,
            "F12": Keys.F12, "Escape": Keys.ESCAPE, "Shift+Tab": Keys.SHIFT + Keys.TAB}


def check_keys(driver, url):
    """`1`, a key that is not text, Enter: the answer 1. A line longer
    than the terminal's width, taken back to part of its first row, shows
    what is left of it; characters of no width (a variation selector, a
    skin tone, a joiner) are taken back with the one they follow."""
    failures = []
    for name, key in NOT_TEXT.items():
        driver.get(url)
        settles_at(driver, START)
        keys = keyboard(driver)
        keys.send_keys("1")
        keys.send_keys(key)
        keys.send_keys(Keys.ENTER)
        expected = START + "1\n" + menu
        failures += differences(driver, expected, f"1, {name}, Enter")
    driver.get(url)
    settles_at(driver, START)
    keys = keyboard(driver)
    keys.send_keys("9" * 85)
    keys.send_keys(Keys.BACKSPACE * 15)
    for text in ("あ\ufe0f", "👍\U0001f3fd", "👨\u200d👩"):
        insert_text(driver, text)
    # The pair joined by U+200D is two characters of two columns each on the
    # screen, so four characters to take back.
    keys.send_keys(Keys.BACKSPACE * 4)
    keys.send_keys("0")
    expected = START + "9" * 70 + "0"
    failures += differences(driver, expected,
                            "Backspace across a wrapped line and characters of no width")
    keys.send_keys(Keys.BACKSPACE + Keys.ENTER)
    expected = START + "9" * 70 + "\n" + not_a_number_hint + start_question
    failures += differences(driver, expected, "the line after Backspace")
    return failures


PIXELS = """
const [png, bands, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
const image = new Image();
image.onload = () => {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const scale = image.width / window.innerWidth;
  done(bands.map(([top, bottom]) => {
    const y0 = Math.round(top * scale), y1 = Math.round(bottom * scale);
    const data = context.getImageData(0, y0, image.width, Math.max(1, y1 - y0)).data;
    let right = -1;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.max(data[i], data[i + 1], data[i + 2]) > 96) {
        right = Math.max(right, (i / 4) % image.width);
      }
    }
    return right < 0 ? null : (right + 1) / scale;
  }));
};
image.src = 'data:image/png;base64,' + png;
"""

BOX_ROWS = """
const text = arguments[0];
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
let found = -1;
for (let y = buffer.length - 1; y >= 0 && found < 0; y--) {
  if (buffer.getLine(y).translateToString(true).includes(text)) found = y;
}
if (found < 1) return null;
terminal.scrollToLine(Math.max(0, found - 2));
const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
const cell = screen.height / terminal.rows;
const top = screen.top + (found - buffer.viewportY) * cell;
return {cell, cellWidth: screen.width / terminal.cols,
        bands: [[top - cell, top], [top, top + cell], [top + cell, top + 2 * cell]]};"""


def right_edges(driver, text):
    """The rightmost lit pixel (CSS px) of the row that holds `text` and of
    the rows above and below it, from a screenshot, and a cell's width."""
    rows_at = driver.execute_script(BOX_ROWS, text)
    if rows_at is None:
        return None, None
    time.sleep(0.3)  # the scrolled rows drawn
    png = driver.get_screenshot_as_base64()
    return driver.execute_async_script(PIXELS, png, rows_at["bands"]), rows_at["cellWidth"]


# The row of each box, by a text in it: the banner and the three results.
BOXES = (("the banner", TITLE, []),
         ("the average weight", "平均体重は", [("1", menu), ("1", height_prompt),
                                              ("170", average_weight_box(average_weight(170)) + continue_prompt(2))]),
         ("the daily calories", "消費カロリー", [("1", menu), ("2", height_prompt),
                                              ("170", daily_calories_box(daily_calories(170)) + continue_prompt(2))]),
         ("the obesity degree", "肥満度は", [("1", menu), ("3", obesity_height_prompt),
                                            ("170", weight_prompt),
                                            ("65", obesity_box(obesity_degree(170, 65)) + continue_prompt(2))]))


def check_alignment(driver, url):
    """Each box's closing * stands in the column of its border's last *,
    within a third of a cell, in the pixels drawn."""
    failures = []
    for width, height, phone in ((1280, 800, False), (390, 844, True)):
        # Chromium's emulated device pixels do not reach the observer by
        # which the WebGL canvas sizes itself, which then draws a third of
        # the screen, three times over: the phone at one device pixel to a
        # CSS pixel.
        emulate(driver, width, height, phone, pixel_ratio=1)
        for what, text, steps in BOXES:
            failures += run_session(driver, url, steps, ends=False)
            edges, cell = right_edges(driver, text)
            where = f"{width} x {height}, {what}"
            if not edges or None in edges:
                failures.append(f"{where}: no lit pixels found in the rows ({edges})")
                continue
            above, row, below = edges
            if abs(row - above) > cell / 3 or abs(row - below) > cell / 3:
                failures.append(f"{where}: the row ends at {row:.1f} px, its borders at "
                                f"{above:.1f} and {below:.1f} px (a cell is {cell:.1f} px)")
    return failures


def insert_text(driver, text):
    """Text put into the terminal's input as dictation or a character picker
    puts it: an input event of type insertText, with no key pressed."""
    driver.execute_script("""
const keys = window.mirokante.terminal.textarea;
keys.focus();
document.execCommand('insertText', false, arguments[0]);""", text)


def check_inserted_text(driver, url):
    """Text inserted with no key pressed (dictation, a character picker,
    some phone keyboards) arrives once."""
    driver.get(url)
    settles_at(driver, START)
    keyboard(driver).click()
    insert_text(driver, "1")
    keyboard(driver).send_keys(Keys.ENTER)
    expected = START + "1\n" + menu
    return differences(driver, expected, "inserted text")


STATUS = """
const status = document.querySelector('[role=status]');
const alert = document.querySelector('[role=alert]');
return {status: status ? status.textContent : null, statusOutside: status ?
          !status.closest('.xterm') : false,
        alert: alert && !alert.hidden ? alert.textContent : null};"""


def cursor_lit(driver):
    """Whether the cursor's cell shows anything, from a screenshot."""
    where = driver.execute_script("""
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
const cell = screen.height / terminal.rows;
const top = screen.top + (buffer.cursorY) * cell;
return [[top, top + cell], screen.left + buffer.cursorX * screen.width / terminal.cols,
        screen.width / terminal.cols];""")
    band, left, width = where
    png = driver.get_screenshot_as_base64()
    right = driver.execute_async_script(PIXELS, png, [band])[0]
    return right is not None and right > left + width / 4


def check_status(driver, url):
    """While the program loads the page says so, and what is typed then is
    answered below the banner; a program that cannot load is announced as
    an alert that says to reload, even after keys were typed; the end is
    announced in a status region outside the terminal, the cursor hidden,
    and Tab reaches the button."""
    failures = []
    slow = serve(SITE_FOLDER, slow=("mirokante.wasm",))
    try:
        driver.get(slow.url())
        wait_until(lambda: driver.execute_script("return !!window.mirokante"), SETTLE_SECONDS)
        said = driver.execute_script(STATUS)
        if not said["status"] or "読み込んで" not in said["status"]:
            failures.append(f"while loading, the status says {said['status']!r}")
        keyboard(driver).send_keys("1" + Keys.ENTER)
        expected = START + "1\n" + menu
        now = settles_at(driver, expected + "\n")
        if now != tidy(expected):
            failures.append("typed while loading: " + first_difference(now, tidy(expected)))
    finally:
        slow.stop()
    broken = serve(SITE_FOLDER, missing=("mirokante.wasm",))
    try:
        driver.get(broken.url())
        alerted = wait_until(lambda: driver.execute_script(STATUS)["alert"], SETTLE_SECONDS)
        said = driver.execute_script(STATUS)
        if not alerted or "再読み込み" not in said["alert"]:
            failures.append(f"a program that cannot load: the alert says {said['alert']!r}")
        keyboard(driver).send_keys("1" + Keys.ENTER)
        wait_until(lambda: "届いていません" in (driver.execute_script(STATUS)["alert"] or ""), 2)
        said = driver.execute_script(STATUS)
        if "届いていません" not in (said["alert"] or ""):
            failures.append(f"keys typed into a page that failed: the alert says {said['alert']!r}")
    finally:
        broken.stop()
    failures += run_session(driver, url, [("0", quit_text)])
    said = driver.execute_script(STATUS)
    if not said["statusOutside"] or "終了しました" not in (said["status"] or ""):
        failures.append(f"the end: the status region says {said['status']!r}")
    if cursor_lit(driver):
        failures.append("the end: the cursor is still shown")
    ActionChains(driver).send_keys(Keys.TAB).perform()
    focused = driver.execute_script("return document.activeElement.id")
    if focused != "again":
        failures.append(f"Tab after the end focuses {focused!r}, not the button")
    label = driver.execute_script("return window.mirokante.terminal.textarea.getAttribute('aria-label')")
    if not label or "入力" not in label:
        failures.append(f"the terminal's input is labelled {label!r}")
    return failures


def clipboard(driver):
    return driver.execute_async_script(
        "navigator.clipboard.readText().then(arguments[0], (error) => arguments[0]('! ' + error))")


def check_copy_paste(driver, url):
    """Ctrl+C with a selection copies it, without one does nothing; Ctrl+V
    pastes into the answer."""
    failures = []
    driver.get(url)
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": url.rsplit("/", 1)[0], "permissions": ["clipboardReadWrite",
                                                        "clipboardSanitizedWrite"]})
    settles_at(driver, START)
    driver.execute_script("""
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
for (let y = 0; y < buffer.length; y++) {
  const text = buffer.getLine(y).translateToString(true);
  const at = text.indexOf('起動させますか');
  if (at >= 0) { terminal.select(at, y, 16); break; }
}""")
    control = Keys.COMMAND if "Mac" in driver.execute_script("return navigator.platform") else Keys.CONTROL
    keyboard(driver).send_keys(control + "c")
    copied = clipboard(driver)
    if copied != "起動させますか？":
        failures.append(f"Ctrl+C with a selection copied {copied!r}")
    driver.execute_script("window.mirokante.terminal.clearSelection()")
    driver.execute_async_script("navigator.clipboard.writeText('1').then(arguments[0])")
    keys = keyboard(driver)
    keys.send_keys(control + "c")
    # Headless Chromium runs the paste of Ctrl+V only when the key event
    # names the editing command, as a desktop's key bindings do.
    modifier = 4 if control == Keys.COMMAND else 2
    for kind in ("rawKeyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": "v", "code": "KeyV", "modifiers": modifier,
            "windowsVirtualKeyCode": 86, "commands": ["paste"] if kind == "rawKeyDown" else []})
    keys.send_keys(Keys.ENTER)
    expected = START + "1\n" + menu
    failures += differences(driver, expected, "Ctrl+C without a selection, then Ctrl+V")
    return failures


def check_page(driver, url):
    """A Japanese description, a content security policy of the page's own
    origin (and WebAssembly) that nothing breaks, and a viewport that lets a
    user zoom."""
    failures = run_session(driver, url, [("1", menu), ("0", quit_text)])
    meta = driver.execute_script("""
const content = (selector) => { const m = document.querySelector(selector); return m ? m.content : null; };
return {description: content('meta[name=description]'),
        policy: content('meta[http-equiv=Content-Security-Policy]'),
        viewport: content('meta[name=viewport]')};""")
    if not meta["description"] or not any("\u3040" <= c <= "\u9fff" for c in meta["description"]):
        failures.append(f"description: {meta['description']!r}")
    policy = meta["policy"] or ""
    if "default-src 'self'" not in policy or "*" in policy or "unsafe-eval'" in policy.replace(
            "wasm-unsafe-eval'", ""):
        failures.append(f"content security policy: {policy!r}")
    viewport = (meta["viewport"] or "").replace(" ", "")
    if "user-scalable=no" in viewport or "maximum-scale=1" in viewport or "width=device-width" not in viewport:
        failures.append(f"viewport: {viewport!r}")
    failures += logged_problems(driver)
    return failures


MANIFEST = """
const done = arguments[arguments.length - 1];
(async () => {
  const link = document.querySelector('link[rel=manifest]');
  const apple = document.querySelector('link[rel=apple-touch-icon]');
  const manifest = await (await fetch(link.href)).json();
  const sizeOf = async (href) => {
    const bytes = new DataView(await (await fetch(new URL(href, link.href))).arrayBuffer());
    return bytes.getUint32(0) === 0x89504e47 ? [bytes.getUint32(16), bytes.getUint32(20)] : null;
  };
  const icons = [];
  for (const icon of manifest.icons) {
    icons.push({sizes: icon.sizes, purpose: icon.purpose || 'any', got: await sizeOf(icon.src)});
  }
  done({manifest, icons, apple: apple ? await sizeOf(apple.href) : null,
        theme: document.querySelector('meta[name=theme-color]')?.content,
        background: getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor});
})().catch((error) => done({error: String(error)}));"""


def japanese(text):
    return bool(text) and any("\u3040" <= c <= "\u9fff" for c in text)


def check_manifest(driver, url):
    """A web app manifest with Japanese names, addresses relative to the
    site (any folder it is hosted in), shown on its own, in the terminal's
    colours, with PNG icons of the sizes it names, a maskable one, and an
    icon for iOS."""
    failures = run_session(driver, url, [("1", menu), ("0", quit_text)])
    got = driver.execute_async_script(MANIFEST)
    if "error" in got:
        return failures + [f"the manifest could not be read: {got['error']}"]
    manifest = got["manifest"]
    for key in ("name", "short_name"):
        if not japanese(manifest.get(key)):
            failures.append(f"{key}: {manifest.get(key)!r}")
    for key in ("start_url", "scope"):
        value = manifest.get(key, "")
        if not value or value.startswith("/") or ":" in value:
            failures.append(f"{key} {value!r} is not relative to the site")
    if manifest.get("display") != "standalone":
        failures.append(f"display: {manifest.get('display')!r}")
    black = "rgb(0, 0, 0)"
    for key in ("theme_color", "background_color"):
        if manifest.get(key, "").lower() not in ("#000", "#000000") or got["background"] != black:
            failures.append(f"{key} {manifest.get(key)!r} against the terminal's {got['background']}")
    if (got["theme"] or "").lower() not in ("#000", "#000000"):
        failures.append(f"theme-color: {got['theme']!r}")
    have = {(icon["sizes"], icon["purpose"]) for icon in got["icons"]}
    for wanted in (("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")):
        if wanted not in have:
            failures.append(f"no icon {wanted}")
    for icon in got["icons"]:
        if icon["got"] != [int(n) for n in icon["sizes"].split("x")]:
            failures.append(f"icon {icon['sizes']} ({icon['purpose']}) is {icon['got']}")
    if got["apple"] != [180, 180]:
        failures.append(f"apple-touch-icon: {got['apple']}")
    return failures


KEPT = """
const done = arguments[arguments.length - 1];
if (!('serviceWorker' in navigator)) { done('no service workers'); }
else navigator.serviceWorker.ready.then(async (registration) => {
  const names = await caches.keys();
  done({scope: registration.scope, controlled: !!navigator.serviceWorker.controller, names});
});"""


def kept(driver):
    """Once the page's service worker controls it: its scope, and the names
    of the caches."""
    if not wait_until(lambda: driver.execute_script(
            "return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"),
            SETTLE_SECONDS):
        return {"controlled": False, "scope": None, "names": []}
    return driver.execute_async_script(KEPT)


def hosted_in_a_folder(site, folder):
    """A copy of the site in `folder`/some/where/, as a user may host it."""
    copy = pathlib.Path(folder) / "some" / "where"
    shutil.copytree(site, copy)
    return copy


def check_offline(driver, url):
    """After one visit, with the server gone, a reload gives the whole
    program, from the folder the site is hosted in."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        hosted_in_a_folder(SITE_FOLDER, folder)
        site = serve(folder)
        folder_url = site.url("some/where/")
        driver.get(folder_url)
        settles_at(driver, START)
        state = kept(driver)
        if not isinstance(state, dict) or not state["controlled"] or state["scope"] != folder_url:
            failures.append(f"after one visit the page is not kept: {state}")
        site.stop()
        failures += [f"offline: {failure}" for failure in run_session(
            driver, folder_url, [("1", menu), ("3", obesity_height_prompt), ("170", weight_prompt),
                                 ("65", obesity_box(obesity_degree(170, 65)) + continue_prompt(2)), ("1", menu),
                                 ("0", quit_text)])]
        failures += [f"offline, index.html: {failure}" for failure in run_session(
            driver, folder_url + "index.html", [("0", quit_text)])]
    return failures


def changed_site(site, folder):
    """A copy of the site with another title, and its service worker written
    again for it, as a new release would be."""
    copy = pathlib.Path(folder) / "changed"
    shutil.copytree(site, copy)
    index = copy / "index.html"
    index.write_text(index.read_text(encoding="utf-8").replace("<title>", "<title>新版 "),
                     encoding="utf-8")
    source = pathlib.Path(__file__).resolve().parent.parent.parent
    subprocess.run([sys.executable, str(source / "tools" / "make_service_worker.py"),
                    "--site", str(copy), "--version", "new",
                    "--template", str(source / "web" / "service-worker.js")], check=True)
    return copy


def check_update(driver, url):
    """A changed site served to a browser that has the old one kept is seen
    by the second load at the latest, and the old cache is deleted."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        changed = changed_site(SITE_FOLDER, folder)
        site = serve(SITE_FOLDER)
        try:
            driver.get(site.url())
            settles_at(driver, START)
            old = kept(driver)
            if not isinstance(old, dict) or len(old["names"]) != 1:
                return [f"the first visit is not kept in one cache: {old}"]
            site.folder = str(changed)
            driver.get(site.url())
            settles_at(driver, START)
            wait_until(lambda: old["names"][0] not in driver.execute_async_script(KEPT)["names"],
                       SETTLE_SECONDS)
            driver.get(site.url())
            settles_at(driver, START)
            if not driver.title.startswith("新版 "):
                failures.append(f"the second load after the change shows {driver.title!r}")
            names = driver.execute_async_script(KEPT)["names"]
            if len(names) != 1 or names == old["names"]:
                failures.append(f"caches after the change: {names} (before: {old['names']})")
        finally:
            site.stop()
    return failures


def check_not_kept(driver, url):
    """Plain http from another host has no service worker: the page works
    all the same, and is simply not kept. (Chromium only: the other host is
    a name its resolver is told to map to this machine.)"""
    elsewhere = chromium("--host-resolver-rules=MAP mirokante.invalid 127.0.0.1")
    try:
        port = url.split(":")[2].split("/")[0]
        there = f"http://mirokante.invalid:{port}/index.html"
        failures = run_session(elsewhere, there, [("1", menu), ("1", height_prompt),
                                                  ("170", average_weight_box(average_weight(170)) + continue_prompt(2)),
                                                  ("1", menu), ("0", quit_text)])
        state = elsewhere.execute_script(
            "return {secure: window.isSecureContext, workers: 'serviceWorker' in navigator}")
        if state["secure"] or state["workers"]:
            failures.append(f"the other host was taken as secure: {state}")
        failures += logged_problems(elsewhere)
    finally:
        elsewhere.quit()
    return failures


BOTH = ("chromium", "webkit")
CHROMIUM_ONLY = ("chromium",)
# Each case and the browsers it runs in. Chromium only: what needs its
# DevTools protocol (an input method's composition, the clipboard's
# permission and key bindings, a resolver that maps another host name).
CASES = {"sessions": (check_sessions, BOTH), "colours": (check_colours, BOTH),
         "again": (check_again, BOTH), "input_method": (check_input_method, CHROMIUM_ONLY),
         "inserted_text": (check_inserted_text, BOTH), "origin": (check_origin, BOTH),
         "page": (check_page, BOTH), "phone": (check_phone, BOTH), "fit": (check_fit, BOTH),
         "keys": (check_keys, BOTH), "alignment": (check_alignment, BOTH),
         "status": (check_status, BOTH), "copy_paste": (check_copy_paste, CHROMIUM_ONLY),
         "manifest": (check_manifest, BOTH), "offline": (check_offline, BOTH),
         "update": (check_update, BOTH), "not_kept": (check_not_kept, CHROMIUM_ONLY)}
SITE_FOLDER = None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--browser", choices=BOTH, default="chromium")
    args = parser.parse_args()
    check, engines = CASES[args.case]
    if args.browser not in engines:
        print(f"{args.case} runs in {', '.join(engines)} only")
        return 2
    global SITE_FOLDER
    SITE_FOLDER = args.site
    site = serve(args.site)
    driver = browser(args.browser)
    try:
        failures = check(driver, site.url())
    finally:
        driver.quit()
        site.stop()
    return report(failures, f"{args.case} in {args.browser}: {len(failures)} failures")


if __name__ == "__main__":
    sys.exit(main())

"""What the page's tests do to a page: read what its terminal shows and
wait until it shows a screen, type a line a key at a time or insert text
as dictation does, run a session of lines and screens, read the page's
log, and find lit pixels in a screenshot. Each case module takes its
screens from expected_screens and its browsers from browsers."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from expected_screens import banner, start_question  # noqa: E402
from harness import first_difference, wait_until  # noqa: E402

from browsers import is_chromium  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

SETTLE_SECONDS = 10
CTRL_D = "ctrl-d"
START = banner + start_question
# Whether the terminal's input has the focus.
KEYS_FOCUSED = "return document.activeElement === window.mirokante.terminal.textarea"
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


# What the browser logs of the machine rather than of the page: the
# software renderer's notes on its speed, and a busy machine's late tasks.
MACHINE_NOTES = ("GL Driver Message", "task queue exceeded allotted deadline")


def logged_problems(driver):
    """Errors and warnings the page logged, but for the machine's notes,
    which no page can change. Only Chromium's driver hands the page's log
    over."""
    if not is_chromium(driver):
        return []
    return [f"logged: {entry['message']}" for entry in driver.get_log("browser")
            if entry["level"] in ("SEVERE", "WARNING")
            and not any(note in entry["message"] for note in MACHINE_NOTES)]


# Waits until the terminal's rows on the page hold the text of the buffer's
# view (xterm draws at its next animation frame) and still hold it two frames
# later, so that the screenshot after it shows them; whether they came. The
# view may change in those frames (the program's last bytes, a late fit), so
# a match that is gone by then is waited for again.
DRAWN = """
const done = arguments[arguments.length - 1];
const terminal = window.mirokante.terminal;
const drawn = () => {
  const rows = terminal.element.querySelectorAll('.xterm-rows > div');
  const buffer = terminal.buffer.active;
  if (rows.length !== terminal.rows) return false;
  for (let y = 0; y < terminal.rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    const wanted = line ? line.translateToString(true).trimEnd() : '';
    if (rows[y].textContent.replace(/\u00a0/g, ' ').trimEnd() !== wanted) return false;
  }
  return true;
};
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
(async () => {
  const deadline = performance.now() + arguments[0] * 1000;
  while (performance.now() < deadline) {
    if (drawn()) {
      await frame();
      await frame();
      if (drawn()) return done(true);
    } else {
      await frame();
    }
  }
  done(false);
})();
"""


def screenshot(driver):
    """A screenshot (PNG, in base64) once the terminal's rows are drawn."""
    if not driver.execute_async_script(DRAWN, SETTLE_SECONDS):
        raise AssertionError(f"the terminal's rows were not drawn within {SETTLE_SECONDS} s")
    return driver.get_screenshot_as_base64()


# The rightmost lit pixel (CSS px) of each band [top, bottom] of a
# screenshot, or of [top, bottom, left, right]; null where none is lit.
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
  done(bands.map(([top, bottom, left = 0, right = window.innerWidth]) => {
    const y0 = Math.round(top * scale), y1 = Math.round(bottom * scale);
    const x0 = Math.round(left * scale), x1 = Math.min(image.width, Math.round(right * scale));
    const width = Math.max(1, x1 - x0);
    const data = context.getImageData(x0, y0, width, Math.max(1, y1 - y0)).data;
    let lit = -1;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.max(data[i], data[i + 1], data[i + 2]) > 96) {
        lit = Math.max(lit, x0 + (i / 4) % width);
      }
    }
    return lit < 0 ? null : (lit + 1) / scale;
  }));
};
image.src = 'data:image/png;base64,' + png;
"""


def insert_text(driver, text):
    """Text put into the terminal's input as dictation or a character picker
    puts it: an input event of type insertText, with no key pressed."""
    driver.execute_script("""
const keys = window.mirokante.terminal.textarea;
keys.focus();
document.execCommand('insertText', false, arguments[0]);""", text)

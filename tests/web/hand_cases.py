"""The page in a person's hand: a finger swiped up and down on a phone and a
mouse wheel turned move the terminal's rows, and stay where the user put
them; with the text at its largest in a short window, the first screen
shows its question and the cursor, not the banner; and at every window and
text size the bar keeps to a fifth of the window, its note and hint shown
whole where they are shown, its buttons' labels on one line; and a key
typed after a resize brings the answer's row into view, where it stays."""
from harness import wait_until
from layout_cases import (FRAMES, ONE_RESULT, WAITS, one_result, press, set_text_size,
                          text_size)
from expected_screens import daily_calories_steps, menu
from page_driver import SETTLE_SECONDS, START, keyboard, run_session, settles_at

from browsers import CHROMIUM_ONLY, EVERY_ENGINE, emulate

# The terminal's view: its first row shown, the rows, the last row of the
# buffer's scrolled part; and where the terminal's holder is in the window.
VIEW = """
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
const box = document.getElementById('terminal').getBoundingClientRect();
return {top: buffer.viewportY, rows: terminal.rows, bottom: buffer.baseY,
        cursor: buffer.baseY + buffer.cursorY,
        x: box.left + box.width / 2, y: box.top + box.height / 2, height: box.height};"""
# The hold on what the page shows (view.js's VIEW_HELD_MS), and a little
# more.
HELD_SECONDS = 1.5


def view(driver):
    return driver.execute_script(VIEW)


def settled(driver):
    driver.execute_async_script(FRAMES, 5)


def swipe(driver, x, y, by, steps=12):
    """A finger put down at (x, y), moved `by` CSS px down (up where
    negative) in `steps`, and lifted: touch events as a phone sends them."""
    touch = "Input.dispatchTouchEvent"
    driver.execute_cdp_cmd(touch, {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
    for step in range(1, steps + 1):
        driver.execute_cdp_cmd(touch, {"type": "touchMove",
                                       "touchPoints": [{"x": x, "y": y + by * step / steps}]})
    driver.execute_cdp_cmd(touch, {"type": "touchEnd", "touchPoints": []})
    settled(driver)


def wheel(driver, x, y, notches):
    """A mouse wheel turned `notches` notches down (up where negative) over
    (x, y), as Chromium sends a wheel: 100 px a notch."""
    for _ in range(abs(notches)):
        driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": "mouseWheel", "x": x, "y": y, "deltaX": 0,
            "deltaY": 100 if notches > 0 else -100})
    settled(driver)


def check_scrolled_by_hand(driver, site):
    """On a phone (390 x 844, touch) with the text at its largest, after
    the menu, which is taller than the view: a finger swiped down brings
    the rows above into view and one swiped up takes them back, each about
    as many rows as the finger went, and the view stays where the finger
    left it; sideways the finger pans. In a desktop window, a wheel's notch
    moves three rows, either way."""
    failures = []
    emulate(driver, 390, 844, True)
    failures += run_session(driver, site.url(), ONE_RESULT[:1], ends=False)
    set_text_size(driver, True)
    wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
    settled(driver)
    before = view(driver)
    if before["cursor"] - before["rows"] < 4:
        return failures + [f"the menu at the largest text is not taller than the view ({before})"]
    row = before["height"] / before["rows"]
    # Four rows' worth of finger, down then up.
    for by, sign in ((4 * row, -1), (-4 * row, 1)):
        start = view(driver)
        swipe(driver, before["x"], before["y"] - by / 2, by)
        moved = view(driver)["top"] - start["top"]
        if moved * sign < 3 or moved * sign > 5:
            failures.append(f"a finger {'down' if by > 0 else 'up'} by {by:.0f} px (four rows of "
                            f"{row:.1f} px): the view moved {moved} rows, from row {start['top']}")
    swipe(driver, before["x"], before["y"] - 2 * row, 4 * row)
    left_at = view(driver)["top"]
    driver.execute_async_script(f"setTimeout(arguments[0], {HELD_SECONDS * 1000})")
    if left_at >= before["bottom"]:
        failures.append(f"a swipe down left the view at its last rows (row {left_at})")
    elif view(driver)["top"] != left_at:
        failures.append(f"after a swipe to row {left_at}, the view went on to row "
                        f"{view(driver)['top']}: the swipe is the user's")
    set_text_size(driver, False)
    emulate(driver, 1280, 800, False)
    driver.get(site.url())
    settles_at(driver, START)
    set_text_size(driver, True)
    wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
    settled(driver)
    start = view(driver)
    for notches in (-1, 1):
        at = view(driver)["top"]
        wheel(driver, start["x"], start["y"], notches)
        moved = view(driver)["top"] - at
        if moved != 3 * notches and not (notches > 0 and view(driver)["top"] == start["bottom"]):
            failures.append(f"a wheel's notch {'up' if notches < 0 else 'down'} from row {at}: "
                            f"{moved} rows")
    set_text_size(driver, False)
    return failures


# The rows of the buffer that hold `arguments[0]`, and the cursor's.
ROWS_HOLDING = """
const buffer = window.mirokante.terminal.buffer.active;
const rows = [];
for (let y = 0; y < buffer.length; y++) {
  if (buffer.getLine(y).translateToString(true).includes(arguments[0])) rows.push(y);
}
return rows;"""
QUESTION = ("起動させますか？", "続行なら「1」を終了なら「00」を入力してください。")


def question_misses(driver, where):
    """What of the start question and the cursor is out of view."""
    shown = view(driver)
    last = shown["top"] + shown["rows"] - 1
    misses = [f"{where}: 「{text}」 out of view (rows {shown['top']} to {last})"
              for text in QUESTION
              if not all(shown["top"] <= y <= last for y in driver.execute_script(ROWS_HOLDING, text))]
    if not shown["top"] <= shown["cursor"] <= last:
        misses.append(f"{where}: the cursor's row {shown['cursor']} out of view "
                      f"(rows {shown['top']} to {last})")
    return misses


def check_question_in_view(driver, site):
    """With the text at its largest in a short window and a desktop one,
    where the first screen is taller than the view: the start question,
    what to type and the cursor are in view, once the text is enlarged and
    at the next load."""
    failures = []
    for width, height in ((844, 390), (1280, 800)):
        emulate(driver, width, height, False)
        driver.get(site.url())
        settles_at(driver, START)
        wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
        set_text_size(driver, True)
        settled(driver)
        shown = view(driver)
        if shown["cursor"] + 1 <= shown["rows"]:
            failures.append(f"{width} x {height}: the first screen fits in {shown['rows']} rows "
                            "at the largest text")
        failures += question_misses(driver, f"{width} x {height}, enlarged")
        driver.get(site.url())
        settles_at(driver, START)
        wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
        settled(driver)
        failures += question_misses(driver, f"{width} x {height}, loaded at the largest text")
        set_text_size(driver, False)
    return failures


# The bar as drawn: its height; the note's and the hint's shown wording and
# whether it ends within the bar's room for it; the lines each button's
# label takes.
BAR = """
const bar = document.getElementById('bar');
const notes = document.getElementById('notes').getBoundingClientRect();
const shown = (element) => element.getClientRects().length > 0 &&
  getComputedStyle(element).visibility === 'visible';
const wording = (element) => [...element.querySelectorAll('*'), element].filter(
  (part) => part.children.length === 0 && shown(part))[0] ?? null;
const whole = (part) => {
  if (!part) return null;
  const range = document.createRange();
  range.selectNodeContents(part);
  const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
  const box = range.getBoundingClientRect();
  return {text: part.textContent, lines: lines.size,
          within: box.left >= notes.left - 0.5 && box.right <= notes.right + 0.5};
};
const labelLines = [...bar.querySelectorAll('#text-size button')].map((button) => {
  const range = document.createRange();
  range.selectNodeContents(button);
  return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
});
return {height: bar.getBoundingClientRect().height, window: window.innerHeight,
        note: whole(wording(document.getElementById('elsewhere'))),
        hint: whole(wording(document.getElementById('tab-hint'))), labelLines};"""
# Phones upright and on their side, narrow and short windows, a desktop.
BAR_SIZES = ((320, 568, True), (360, 640, False), (390, 844, True), (844, 390, True),
             (844, 390, False), (447, 568, False), (980, 600, False), (1280, 800, False))


def bar_misfits(driver, where):
    bar = driver.execute_script(BAR)
    failures = []
    if bar["height"] > bar["window"] / 5 + 0.5:
        failures.append(f"{where}: the bar takes {bar['height']:.0f} of {bar['window']} px")
    for name in ("note", "hint"):
        part = bar[name]
        if part and (part["lines"] != 1 or not part["within"]):
            failures.append(f"{where}: the {name} 「{part['text']}」 is cut or broken ({part})")
    if bar["labelLines"] != [1, 1]:
        failures.append(f"{where}: the size buttons' labels take {bar['labelLines']} lines")
    return failures, bar


def check_bar_fits(driver, site):
    """After a result, at every text size from the first to the largest,
    in phones and windows narrow, short and wide: the bar within a fifth of
    the window's height, the note that the answer's row is out of view and
    the hint of the way out each on one line within the bar where shown,
    the size buttons' labels unbroken; and the note shown somewhere, where
    the text is at its largest in a short window."""
    failures = []
    for width, height, phone in BAR_SIZES:
        where = f"{width} x {height}{' (a phone)' if phone else ''}"
        emulate(driver, width, height, phone)
        shown, _ = one_result(driver, site)
        failures += shown
        noted = False
        while True:
            settled(driver)
            found, bar = bar_misfits(driver, f"{where}, the text at {text_size(driver)['font']} px")
            failures += found
            noted = noted or bar["note"] is not None
            if not text_size(driver)["larger"]:
                break
            press(driver, "文字を大きく")
        if height <= 640 and not noted:
            failures.append(f"{where}: the answer's row out of view at the largest text, and no "
                            "note says so")
        set_text_size(driver, False)
    return failures


# The cursor's row and column in view, and whether the bar says it is not.
CURSOR_SHOWN = """
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
const holder = document.getElementById('terminal');
const cell = parseFloat(terminal.element.querySelector('.xterm-screen').style.width) / terminal.cols;
const row = buffer.baseY + buffer.cursorY;
const x = buffer.cursorX * cell - holder.scrollLeft;
const note = document.getElementById('elsewhere');
return {shown: row >= buffer.viewportY && row < buffer.viewportY + terminal.rows && x >= -0.5 &&
          x + cell <= holder.clientWidth + 0.5,
        row, top: buffer.viewportY, rows: terminal.rows,
        noted: !note.hidden && note.getClientRects().length > 0};"""


def check_key_after_resize(driver, site):
    """At 1280 x 800, item 2's result for 170 with the text at its
    largest, the window resized smaller and back (and a phone turned
    there and back): a digit typed brings the answer's row into view, and
    it stays there, the bar's note gone."""
    failures = []
    for width, height, phone, other in ((1280, 800, False, (980, 600)),
                                        (390, 844, True, (844, 390))):
        where = f"{width} x {height}{' (a phone)' if phone else ''}"
        emulate(driver, width, height, phone)
        failures += run_session(driver, site.url(), [("1", menu), *daily_calories_steps(170)],
                                ends=False)
        wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
        set_text_size(driver, True)
        for size in (other, (width, height)):
            emulate(driver, *size, phone)
            settled(driver)
        keyboard(driver).send_keys("1")
        seen = {}

        def shown_alone():
            seen["now"] = driver.execute_script(CURSOR_SHOWN)
            return seen["now"]["shown"] and not seen["now"]["noted"]
        if not wait_until(shown_alone, SETTLE_SECONDS):
            failures.append(f"{where}: a digit typed after a resize, the answer's row out of view "
                            f"or the note still shown ({seen['now']})")
            continue
        driver.execute_async_script(f"setTimeout(arguments[0], {HELD_SECONDS * 2000})")
        if not shown_alone():
            failures.append(f"{where}: the answer's row moved out of view again ({seen['now']})")
        set_text_size(driver, False)
    return failures


CASES = {"scrolled_by_hand": (check_scrolled_by_hand, CHROMIUM_ONLY),
         "key_after_resize": (check_key_after_resize, EVERY_ENGINE),
         "question_in_view": (check_question_in_view, EVERY_ENGINE),
         "bar_fits": (check_bar_fits, EVERY_ENGINE)}

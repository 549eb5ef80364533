"""The page's size and layout: 80 columns and at least 25 rows, the font
the largest that fits both but never below 12 CSS px, the terminal centred
or panning in its holder, and the page itself never scrolled; after every
answer what was just written is in view, at the sizes people use; a phone
keeps 80 columns and a tap opens a numeric keyboard; browser zoom and the
bar's text-size control enlarge the text, which is remembered, with the
cursor kept in view; every box's edge stands in its border's column, in
the pixels drawn."""
import os
import re
import subprocess
import time

from expected_screens import ITEMS, TITLE, average_weight_steps, every_screen_steps, menu, quit_text
from harness import first_difference, wait_until

from browsers import CHROMIUM_ONLY, EVERY_ENGINE, emulate, is_chromium
from page_driver import (PIXELS, SETTLE_SECONDS, START, ended_shown, run_session, screenshot,
                         settles_at, tidy, type_line)

LEGIBLE = 12

def emulated(driver, sizes):
    """Each of `sizes` (width, height, whether a phone) emulated in turn:
    its name, and its width and height."""
    for width, height, phone in sizes:
        emulate(driver, width, height, phone)
        yield f"{width} x {height}", (width, height)


def check_phone(driver, site):
    """A phone's window, upright or on its side, keeps 80 columns; the page
    never scrolls sideways (the terminal pans in its holder), and a tap
    opens a numeric keyboard."""
    url = site.url()
    failures = []
    for width, height in ((390, 844), (844, 390)):
        emulate(driver, width, height, True)
        failures += [f"{width} x {height}: {failure}"
                     for failure in run_session(driver, url, [("1", menu), ("0", quit_text)])]
        sizes = driver.execute_script("""
const holder = document.getElementById('terminal').getBoundingClientRect();
return {cols: window.mirokante.terminal.cols, scroll: document.documentElement.scrollWidth,
        right: holder.right, window: window.innerWidth, scrolled: window.scrollX};""")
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
        # Only Chromium emulates a touch screen, which has no Esc key.
        hint = driver.execute_script(
            "return getComputedStyle(document.getElementById('tab-hint')).display")
        if is_chromium(driver) and hint != "none":
            failures.append(f"{width} x {height}: the bar tells a touch screen of Esc and Tab")
        if sizes["scroll"] > width or sizes["right"] > width or sizes["scrolled"] != 0:
            failures.append(f"{width} x {height}: scrolls sideways ({sizes})")
    return failures


# Desktop, tablet upright, phone upright, phone on its side.
SIZES = ((1280, 800, False), (768, 1024, True), (390, 844, True), (844, 390, True))

LAYOUT = """
const box = (element) => element.getBoundingClientRect();
const screen = box(document.querySelector('.xterm-screen'));
const holder = box(document.getElementById('terminal'));
const bar = box(document.getElementById('bar'));
const again = document.getElementById('again');
const terminal = window.mirokante.terminal;
return {cols: terminal.cols, rows: terminal.rows, screenBottom: screen.bottom,
        holderBottom: holder.bottom, holderRight: holder.right, barBottom: bar.bottom, barRight: bar.right,
        againBottom: again.hidden ? 0 : box(again).bottom,
        scrollHeight: document.documentElement.scrollHeight,
        scrollWidth: document.documentElement.scrollWidth,
        scrolled: window.scrollY, height: window.innerHeight, width: window.innerWidth};"""


def misfits(driver, where):
    """How the terminal, the bar and its button overflow the window, once
    the layout has settled (a bar that changed its height is followed by
    a fit of the terminal at the next frame)."""
    found = []

    def fits():
        found[:] = layout_misfits(driver, where)
        return not found
    wait_until(fits, SETTLE_SECONDS)
    return found


def layout_misfits(driver, where):
    layout = driver.execute_script(LAYOUT)
    failures = []
    if layout["cols"] != 80:
        failures.append(f"{where}: {layout['cols']} columns")
    height, width = layout["height"], layout["width"]
    for name in ("screenBottom", "barBottom", "againBottom", "scrollHeight"):
        if layout[name] > height + 0.5:
            failures.append(f"{where}: {name} {layout[name]} below the window's {height} px")
    for name in ("holderRight", "barRight", "scrollWidth"):
        if layout[name] > width + 0.5:
            failures.append(f"{where}: {name} {layout[name]} beyond the window's {width} px")
    if layout["scrolled"] != 0:
        failures.append(f"{where}: the page is scrolled by {layout['scrolled']} px")
    # The last row inside the terminal's holder, not under the bar.
    if layout["screenBottom"] > layout["holderBottom"] + 0.5:
        failures.append(f"{where}: the last row ends at {layout['screenBottom']} px, below its "
                        f"holder's {layout['holderBottom']} px")
    return failures


# The rows of a phone on its side: every box, at the legible size.
ON_ITS_SIDE = 21
# The column beside the 80 where xterm.js keeps its scroll bar, in CSS px.
SCROLL_BAR_COLUMN = """
const terminal = window.mirokante.terminal;
const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
const element = terminal.element.getBoundingClientRect();
return [[element.top, element.bottom, screen.right, element.right]];"""


def scroll_bar_drawn(driver):
    """Anything lit in the scroll bar's column while nothing is scrolled
    (a browser's own scroll bar drawn under xterm.js's), as failures."""
    png = screenshot(driver)
    lit = driver.execute_async_script(PIXELS, png, driver.execute_script(SCROLL_BAR_COLUMN))[0]
    return [] if lit is None else [f"something is drawn in the scroll bar's column (to {lit} px)"]


def rows(driver):
    return driver.execute_script("return window.mirokante.terminal.rows")


def check_fit(driver, site):
    """At each size: the start, a result and the end fit the window, and a
    turned phone gets the rows of a fresh load."""
    url = site.url()
    failures = []
    for size, (width, height) in emulated(driver, SIZES):
        driver.get(url)
        settles_at(driver, START)
        failures += misfits(driver, f"{size}, at the start")
        failures += [f"{size}, at the start: {failure}" for failure in scroll_bar_drawn(driver)]
        if (width, height) == (844, 390) and rows(driver) < ON_ITS_SIDE:
            failures.append(f"{size}: {rows(driver)} rows, fewer than the {ON_ITS_SIDE} that "
                            "hold every box")
        failures += run_session(driver, url, [("1", menu), *average_weight_steps(170)],
                                ends=False)
        failures += misfits(driver, f"{size}, at a result")
        type_line(driver, "1")
        type_line(driver, "0")
        if not ended_shown(driver):
            failures.append(f"{size}: the end was not shown")
        failures += misfits(driver, f"{size}, at the end")
        if (width, height) == (844, 390) and rows(driver) < ON_ITS_SIDE:
            failures.append(f"{size}, at the end: {rows(driver)} rows, fewer than the "
                            f"{ON_ITS_SIDE} that hold every box")
    # A phone turned on its side and back has the rows of a fresh load in
    # the window it is left with (the window itself may differ from the
    # first by a pixel or two where the browser sizes it slowly).
    emulate(driver, 390, 844, True)
    driver.get(url)
    settles_at(driver, START)
    upright = settled_rows(driver)
    emulate(driver, 844, 390, True)
    wait_until(lambda: rows(driver) < upright, SETTLE_SECONDS)
    on_its_side = settled_rows(driver)
    failures += misfits(driver, "turned on its side")
    emulate(driver, 390, 844, True)
    wait_until(lambda: rows(driver) > on_its_side, SETTLE_SECONDS)
    turned_back = settled_rows(driver)
    failures += misfits(driver, "turned back")
    driver.get(url)
    settles_at(driver, START)
    fresh = settled_rows(driver)
    if turned_back != fresh:
        failures.append(f"turned and turned back: {turned_back} rows, a fresh load has {fresh}"
                        f" ({on_its_side} on its side)")
    return failures


def settled_rows(driver):
    """The rows once they have held for half a second."""
    last = [rows(driver), time.monotonic()]

    def held():
        now = rows(driver)
        if now != last[0]:
            last[:] = [now, time.monotonic()]
        return time.monotonic() - last[1] >= 0.5
    wait_until(held, SETTLE_SECONDS)
    return last[0]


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
// The box's right edge in view where the terminal pans.
const holder = document.getElementById('terminal');
holder.scrollLeft = holder.scrollWidth;
const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
const cell = screen.height / terminal.rows;
const top = screen.top + (found - buffer.viewportY) * cell;
// Within the 80 columns: xterm.js's scroll bar, beside them, shows for a
// while after a scroll.
const [left, right] = [screen.left, screen.right];
const cellWidth = screen.width / terminal.cols;
// Where the border above ends, by its cells: a screenshot that shows it
// there shows the terminal as it now stands.
const above = buffer.getLine(found - 1);
let end = 0;
for (let x = 0; x < terminal.cols; x++) {
  const chars = above.getCell(x).getChars();
  if (chars.trim()) end = x + above.getCell(x).getWidth();
}
return {cell, cellWidth, borderEnd: left + end * cellWidth,
        bands: [[top - cell, top, left, right], [top, top + cell, left, right],
                [top + cell, top + 2 * cell, left, right]]};"""


def right_edges(driver, text):
    """The rightmost lit pixel (CSS px) of the row that holds `text` and of
    the rows above and below it, from a screenshot, and a cell's width."""
    # Taken again where the terminal was laid out anew meanwhile (a late
    # fit after the load moves the rows under the bands), or where the
    # screenshot does not show the border where the page has it yet (WebKit
    # may hand over the picture of before the pan, on a busy machine).
    deadline = time.monotonic() + SETTLE_SECONDS
    while True:
        rows_at = driver.execute_script(BOX_ROWS, text)
        if rows_at is None:
            return None, None
        edges = driver.execute_async_script(PIXELS, screenshot(driver), rows_at["bands"])
        shown_as_laid_out = (None not in edges and abs(edges[0] - rows_at["borderEnd"])
                             <= rows_at["cellWidth"] / 3)
        if ((shown_as_laid_out and driver.execute_script(BOX_ROWS, text) == rows_at)
                or time.monotonic() > deadline):
            return edges, rows_at["cellWidth"]


def words_before_number(item):
    """The words of `item`'s result row before its number."""
    return item.box.row(0).split(" 0 ")[0].strip(" \u3000*")


# The row of each box, by a text in it: the banner and every item's result.
BOXES = (("the banner", TITLE, []),
         *((f"the {item.picture.replace('_', ' ')}", words_before_number(item),
            [("1", menu), *item.steps(*item.figures)]) for item in ITEMS if item.box))


def check_alignment(driver, site):
    """Each box's closing * stands in the column of its border's last *,
    within a third of a cell, in the pixels drawn: on a desktop, on a
    phone, and with the text at its largest."""
    url = site.url()
    failures = []
    for width, height, phone, largest in ((1280, 800, False, False), (390, 844, True, False),
                                          (1280, 800, False, True)):
        emulate(driver, width, height, phone)
        driver.get(url)
        settles_at(driver, START)
        set_text_size(driver, largest)
        for what, text, steps in BOXES:
            failures += run_session(driver, url, steps, ends=False)
            edges, cell = right_edges(driver, text)
            where = f"{width} x {height}{', text at its largest' if largest else ''}, {what}"
            if not edges or None in edges:
                failures.append(f"{where}: no lit pixels found in the rows ({edges})")
                continue
            above, row, below = edges
            if abs(row - above) > cell / 3 or abs(row - below) > cell / 3:
                failures.append(f"{where}: the row ends at {row:.1f} px, its borders at "
                                f"{above:.1f} and {below:.1f} px (a cell is {cell:.1f} px)")
    return failures


# Desktops, a tablet upright, phones upright and on their side.
SCREEN_SIZES = ((1280, 800, False), (1366, 768, False), (1920, 1080, False), (2560, 1440, False),
                (768, 1024, True), (390, 844, True), (844, 390, True))
# Every screen after its answer, and the number it must show, if any.


def result_number(shown):
    """The number in a result box among `shown`, or None."""
    found = re.search(r"[そ約] (-?[0-9]+) ", shown)
    return int(found.group(1)) if found else None


# The model's session through every screen but the quitting: what is typed,
# what appears, and the number of the result it shows.
EVERY_SCREEN = [(typed, shown, result_number(shown)) for typed, shown in every_screen_steps()[1:-1]]
# A result on screen, to enlarge.
ONE_RESULT = [("1", menu), *average_weight_steps(170)]

# What of the rows from `arguments[0]` to the cursor's is out of view: the
# rows that hold anything above the terminal's view and below it, the row
# and columns of the number `arguments[1]` and whether they are in view,
# where the cursor is and whether the bar says that the answer's row is out
# of view. The size too: font, rows, and the margins either side of a
# terminal narrower than its holder.
WRITTEN = """
const [from, number] = arguments;
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
const holder = document.getElementById('terminal');
const screen = document.querySelector('.xterm-screen');
const element = terminal.element;
const cell = parseFloat(screen.style.width) / terminal.cols;
const cursor = buffer.baseY + buffer.cursorY;
const [above, below] = [[], []];
let numberAt = null;
let first = cursor;
for (let y = from; y <= cursor; y++) {
  const line = buffer.getLine(y);
  const text = line.translateToString(true);
  if (text.trim()) first = Math.min(first, y);
  if (text.trim() && y < buffer.viewportY) above.push(text.trim());
  if (text.trim() && y >= buffer.viewportY + terminal.rows) below.push(text.trim());
  if (number !== null && numberAt === null) {
    let cells = '';
    for (let x = 0; x < terminal.cols; x++) cells += line.getCell(x).getChars() || ' ';
    const at = cells.search(new RegExp('(^|[^0-9])' + number + '([^0-9]|$)'));
    if (at >= 0) {
      const column = at + cells.slice(at).indexOf(String(number));
      numberAt = {row: y, columns: [column, column + String(number).length],
                  rowShown: y >= buffer.viewportY && y < buffer.viewportY + terminal.rows};
    }
  }
}
const left = holder.scrollLeft / cell, right = (holder.scrollLeft + holder.clientWidth) / cell;
const box = element.getBoundingClientRect(), around = holder.getBoundingClientRect();
// Where the number's cells are drawn in the window, in CSS px.
if (numberAt) {
  const drawn = screen.getBoundingClientRect();
  const height = parseFloat(screen.style.height) / terminal.rows;
  const top = drawn.top + (numberAt.row - buffer.viewportY) * height;
  numberAt.rect = [top, top + height, drawn.left + numberAt.columns[0] * cell,
                   drawn.left + numberAt.columns[1] * cell];
  numberAt.holder = [around.top, around.top + holder.clientHeight, around.left,
                     around.left + holder.clientWidth];
}
const elsewhere = document.getElementById('elsewhere');
return {above, below, numberAt, view: [left, right], cursorColumn: buffer.cursorX,
        rowsShown: [buffer.viewportY, buffer.viewportY + terminal.rows - 1], first, cursor,
        cursorRowShown: cursor >= buffer.viewportY && cursor < buffer.viewportY + terminal.rows,
        saysElsewhere: !!elsewhere && !elsewhere.hidden && elsewhere.getClientRects().length > 0,
        tallerThanRows: cursor - first + 1 > terminal.rows,
        opensWithRule: /^[*_ ]+$/.test(buffer.getLine(first).translateToString(true).trim()),
        font: terminal.options.fontSize, rows: terminal.rows,
        margins: [box.left - around.left, around.right - box.right],
        narrower: box.width < around.width, pageScrolled: [window.scrollX, window.scrollY]};"""


def cursor_row(driver):
    return driver.execute_script(
        "const b = window.mirokante.terminal.buffer.active; return b.baseY + b.cursorY")


def out_of_view(written, number):
    """What of a screen just written is out of view, said as failures: its
    start scrolled away, any of it out of view where it fits, the number
    of its result off the screen, or the answer's row out of view without
    the bar saying so."""
    failures = []
    rows = (f" (rows {written['first']} to {written['cursor']} written, "
            f"rows {written['rowsShown'][0]} to {written['rowsShown'][1]} shown)")
    # A screen taller than the view shows a result's box (a screen that
    # opens with a rule) from its first row, a question down to the cursor.
    question = written["tallerThanRows"] and not written["opensWithRule"]
    if written["above"] and not question:
        failures.append(f"rows above the view: {written['above']}{rows}")
    if question and not written["cursorRowShown"]:
        failures.append(f"a question taller than the view, its answer's row out of view{rows}")
    if written["below"] and not written["tallerThanRows"]:
        failures.append(f"rows below the view: {written['below']}{rows}")
    left, right = written["view"]
    if number is not None:
        found = written["numberAt"]
        if found is None:
            failures.append(f"the number {number} is not on the screen")
        elif not found["rowShown"]:
            failures.append(f"the number {number}'s row is out of view")
        elif found["columns"][0] < left - 0.01 or found["columns"][1] > right + 0.01:
            failures.append(f"the number {number} in columns {found['columns']}, the view "
                            f"{left:.1f} to {right:.1f}")
    column = written["cursorColumn"]
    cursor_shown = (written["cursorRowShown"] and left - 0.01 <= column
                    and column + 1 <= right + 0.01)
    if cursor_shown == written["saysElsewhere"]:
        failures.append(f"the answer's row {'in' if cursor_shown else 'out of'} view (column "
                        f"{column}, the view {left:.1f} to {right:.1f}), and the bar says "
                        f"{'so' if written['saysElsewhere'] else 'nothing'} of it")
    if written["pageScrolled"] != [0, 0]:
        failures.append(f"the page scrolled by {written['pageScrolled']}")
    return failures


def settled_in_view(driver, answered_on, number):
    """WRITTEN of what was written after row `answered_on`, once
    out_of_view finds nothing (or the settling time has passed)."""
    found = []

    def in_view():
        found[:] = [driver.execute_script(WRITTEN, answered_on + 1, number)]
        return not out_of_view(found[0], number)
    wait_until(in_view, SETTLE_SECONDS)
    return found[0]


def screens_in_view(driver, site, size):
    """The model's session through every screen at the window's size and
    the text size set: after every answer, what out_of_view finds; and the
    last WRITTEN."""
    failures = []
    driver.get(site.url())
    expected = START
    settles_at(driver, expected)
    written = None
    for typed, screens, number in EVERY_SCREEN:
        answered_on = cursor_row(driver)
        expected += type_line(driver, typed) + screens
        now = settles_at(driver, expected)
        if now != tidy(expected):
            failures.append(f"{size}: the screens after {typed!r}: "
                            + first_difference(now, tidy(expected)))
            break
        # The program waits for the next answer once the bar has been told;
        # then the view holds what it shows (a window still changing size
        # is laid out anew first).
        wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
        written = settled_in_view(driver, answered_on, number)
        failures += [f"{size}, after {typed!r}: {failure}"
                     for failure in out_of_view(written, number) + number_drawn(driver, written)]
    return failures, written


def number_drawn(driver, written, written_now=None):
    """The result's number drawn in the window's pixels, inside the
    terminal's holder, where WRITTEN found it in view; as failures.
    `written_now()`, where given, is WRITTEN asked again before each retry
    (a page laid out anew since moves the number's cells)."""
    deadline = time.monotonic() + SETTLE_SECONDS
    while True:
        found = written["numberAt"]
        if not found or not found["rowShown"]:
            return []
        top, bottom, left, right = found["rect"]
        holder = found["holder"]
        if top < holder[0] - 0.5 or bottom > holder[1] + 0.5 or left < holder[2] - 0.5 \
                or right > holder[3] + 0.5:
            return [f"the number's cells {found['rect']} are outside the terminal's view {holder}"]
        # Taken again where the picture lacks it: WebKit, on a busy machine,
        # may hand over the picture of a moment before.
        lit = driver.execute_async_script(PIXELS, screenshot(driver), [found["rect"]])[0]
        if lit is not None:
            return []
        if time.monotonic() > deadline:
            return [f"nothing is drawn where the number is ({found['rect']})"]
        time.sleep(0.2)
        if written_now:
            written = written_now()


# What covers the middle of each of the cells `arguments[0]` (a rect in CSS
# px, as WRITTEN gives the number's): null where the terminal itself is
# there, else the element over it.
COVERED = """
const [top, bottom, left, right] = arguments[0];
const terminal = window.mirokante.terminal.element;
const cell = (bottom - top);
for (let x = left + cell / 4; x < right; x += cell / 2) {
  const over = document.elementFromPoint(x, (top + bottom) / 2);
  if (!over || !terminal.contains(over)) return over ? (over.id || over.tagName) : 'nothing';
}
return null;"""


def one_result(driver, site):
    """ONE_RESULT typed from a new load: failures, and the row the program
    waited on before the result was written."""
    driver.get(site.url())
    expected = START
    now = settles_at(driver, expected)
    answered_on = None
    for typed, screens in ONE_RESULT:
        answered_on = cursor_row(driver)
        expected += type_line(driver, typed) + screens
        now = settles_at(driver, expected)
    if now != tidy(expected):
        return [f"the result for 170: {first_difference(now, tidy(expected))}"], answered_on
    wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
    return [], answered_on


def result_kept(driver, answered_on, where, drawn=True):
    """The result of ONE_RESULT, written after row `answered_on`, in view
    once the page has settled (out_of_view), its number drawn in the window
    (unless not `drawn`) and nothing of the page's over it; as failures."""
    number = result_number(ONE_RESULT[-1][1])
    written = settled_in_view(driver, answered_on, number)

    def written_now():
        return driver.execute_script(WRITTEN, answered_on + 1, number)
    failures = out_of_view(written, number) + (number_drawn(driver, written, written_now)
                                               if drawn else [])
    if not failures and written["numberAt"]:
        over = driver.execute_script(COVERED, written["numberAt"]["rect"])
        if over:
            failures.append(f"the number {number} is under the page's {over}")
    return [f"{where}: {failure}" for failure in failures]


# The page has shown what the program wrote since it last waited.
WAITS = """
const buffer = window.mirokante.terminal.buffer.active;
return window.mirokante.waitedAt === buffer.baseY + buffer.cursorY;"""


def check_whole_screens(driver, site):
    """At each size, after every answer the rows just written are in view,
    and the result's number and the cursor are on screen; the font is the
    largest that fits 80 x 25 and never below 12 px, and a terminal
    narrower than the window is centred. A phone on its side trades rows
    for legible text: 21 rows hold every box, but not the note about the
    software (23), whose first rule may then be above the view."""
    failures = []
    for size, (width, height) in emulated(driver, SCREEN_SIZES):
        found, written = screens_in_view(driver, site, size)
        failures += found
        if written is None:
            continue
        if written["font"] < LEGIBLE:
            failures.append(f"{size}: the text is {written['font']} px")
        if written["rows"] < 25 and written["font"] > LEGIBLE:
            failures.append(f"{size}: {written['rows']} rows at {written['font']} px")
        if written["tallerThanRows"] and (width, height) != (844, 390):
            failures.append(f"{size}: {written['rows']} rows, fewer than a screen")
        margins = written["margins"]
        if written["narrower"] and abs(margins[0] - margins[1]) > 1:
            failures.append(f"{size}: not centred, the margins {margins}")
    return failures


# Enlarged: the desktops and phones at twice the text and at the largest.
ENLARGED_SIZES = ((1280, 800, False), (1920, 1080, False), (390, 844, True), (844, 390, True))


def check_enlarged_screens(driver, site):
    """With the text enlarged by the bar's buttons to twice its size and to
    the largest, after every answer the screen just written is shown (a
    result from its box's first row, a question down to the cursor), the
    result's number is on screen, and the bar says where the answer goes
    while its row is out of view."""
    failures = []
    for size, _ in emulated(driver, ENLARGED_SIZES):
        driver.get(site.url())
        settles_at(driver, START)
        first = text_size(driver)["font"]
        for name, largest in (("twice the text", False), ("the largest text", True)):
            set_text_size(driver, False)
            if largest:
                set_text_size(driver, True)
            else:
                while text_size(driver)["font"] < 2 * first and text_size(driver)["larger"]:
                    press(driver, "文字を大きく")
            found, _ = screens_in_view(driver, site, f"{size}, {name}")
            failures += found
        set_text_size(driver, False)
    return failures


TEXT_SIZE = """
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
const holder = document.getElementById('terminal');
const screen = document.querySelector('.xterm-screen');
const cell = parseFloat(screen.style.width) / terminal.cols;
const x = buffer.cursorX * cell - holder.scrollLeft;
return {device: terminal.options.fontSize * window.devicePixelRatio,
        font: terminal.options.fontSize,
        bar: parseFloat(getComputedStyle(document.getElementById('bar')).fontSize), cursorInView: x >= 0 && x + cell <= holder.clientWidth,
        pans: holder.scrollWidth > holder.clientWidth,
        pageScrolled: window.scrollX !== 0 || window.scrollY !== 0,
        larger: document.querySelector('[aria-label="文字を大きく"]').getAttribute('aria-disabled') !== 'true',
        smaller: document.querySelector('[aria-label="文字を小さく"]').getAttribute('aria-disabled') !== 'true'};"""


def text_size(driver):
    return driver.execute_script(TEXT_SIZE)


def press(driver, label):
    driver.execute_script(f"document.querySelector('[aria-label=\"{label}\"]').click()")


def set_text_size(driver, largest):
    """The text at its first size, or at the largest the page offers."""
    while text_size(driver)["smaller"]:
        press(driver, "文字を小さく")
    while largest and text_size(driver)["larger"]:
        press(driver, "文字を大きく")


def check_zoom(driver, site):
    """Browser zoom at 200 % and 400 % draws the text at twice and four
    times the device pixels of 100 %, the terminal panning in its holder
    with the result just written in view. (Chromium only: its zoom is
    emulated as a window of half the CSS pixels at twice the device pixels,
    which is what zoom is to a page.)"""
    emulate(driver, 1280, 800, False)
    failures, answered_on = one_result(driver, site)
    first = text_size(driver)
    for zoom in (2, 4):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1280 // zoom, "height": 800 // zoom, "deviceScaleFactor": zoom,
            "mobile": False})
        wait_until(lambda: abs(text_size(driver)["device"] - zoom * first["device"]) < 1,
                   SETTLE_SECONDS)
        now = text_size(driver)
        if abs(now["device"] - zoom * first["device"]) >= 1:
            failures.append(f"at {zoom * 100} %: the text is {now['device']} device px, "
                            f"at 100 % {first['device']}")
        if not now["pans"] or now["pageScrolled"]:
            failures.append(f"at {zoom * 100} %: {now}")
        failures += result_kept(driver, answered_on, f"at {zoom * 100} %")
    return failures


# The text's size in device pixels, and the zoom as the window shows it
# (WebKit's leaves devicePixelRatio at 1, Chromium's changes it too).
DEVICE_TEXT = """
const zoom = window.devicePixelRatio !== 1 ? window.devicePixelRatio
  : window.outerWidth / document.documentElement.clientWidth;
return {zoom, device: window.mirokante.terminal.options.fontSize * zoom};"""


def pressed(keys):
    """Keys pressed on the browser's window in this test's display, as a
    user presses them. With no window manager the keys go to the window
    under the pointer (which stays in the middle of the display), unless
    one is given the focus: the browser's, which a small window would not
    be under the pointer."""
    xdotool = os.environ.get("XDOTOOL", "xdotool")
    subprocess.run([xdotool, "search", "--onlyvisible", "--maxdepth", "1", "--name", ".",
                    "windowfocus", "--sync"], check=True, timeout=30, stdout=subprocess.DEVNULL)
    subprocess.run([xdotool, "key", "--clearmodifiers", keys], check=True, timeout=30)


def zoom_pressed(driver, keys, seconds=3):
    """`keys` pressed, and the zoom once the page has taken it (the same
    if it has not changed within `seconds`: the browser's least or
    most)."""
    before = driver.execute_script(DEVICE_TEXT)["zoom"]
    pressed(keys)
    wanted = (lambda zoom: abs(zoom - 1) < 0.01) if keys == "ctrl+0" else (lambda zoom: zoom != before)
    wait_until(lambda: wanted(driver.execute_script(DEVICE_TEXT)["zoom"]), seconds)
    return driver.execute_script(DEVICE_TEXT)["zoom"]


def check_browser_zoom(driver, site):
    """Browser zoom pressed as a user presses it (Ctrl and + on the window,
    in its X display): the text in device pixels follows it, within a
    tenth, up to 300 % and down to 50 % (or the browser's least); Ctrl+0
    brings back the size of 100 %, also for a page loaded at the zoom the
    browser keeps for its site."""
    failures = []
    emulate(driver, 1280, 800, False)
    failures += run_session(driver, site.url(), ONE_RESULT, ends=False)
    first = driver.execute_script(DEVICE_TEXT)

    def follows(where):
        now = {}

        def settled():
            now.update(driver.execute_script(DEVICE_TEXT))
            return abs(now["device"] / first["device"] - now["zoom"]) <= 0.1 * now["zoom"]
        if not wait_until(settled, SETTLE_SECONDS):
            failures.append(f"{where}: at {now['zoom'] * 100:.0f} % the text is "
                            f"{now['device']:.1f} device px, at 100 % {first['device']:.1f}")
        return now["zoom"]

    def zoomed(keys, where, until):
        """`keys` pressed until `until(zoom)` or the zoom no longer changes
        (Firefox takes 16 steps from 100 % to 300 %)."""
        zoom = 1
        for _ in range(24):
            last, zoom = zoom, zoom_pressed(driver, keys)
            follows(where)
            if until(zoom) or zoom == last:
                break
        return zoom
    zoom = zoomed("ctrl+plus", "zoomed in", lambda zoom: zoom >= 2.9)
    if zoom < 2.9:
        failures.append(f"Ctrl and + zoomed the page to {zoom * 100:.0f} % only")
    driver.get(site.url())
    settles_at(driver, START)
    follows("loaded zoomed")
    if abs(zoom_pressed(driver, "ctrl+0") - 1) > 0.01:
        failures.append("Ctrl+0 did not take the page back to 100 %")
    follows("Ctrl+0 after a load zoomed")
    # MiniBrowser's least zoom is 58 %.
    zoom = zoomed("ctrl+minus", "zoomed out", lambda zoom: zoom <= 0.55)
    if zoom > 0.6:
        failures.append(f"Ctrl and - zoomed the page out to {zoom * 100:.0f} % only")
    zoom_pressed(driver, "ctrl+0")
    follows("Ctrl+0")
    return failures


# Browser zoom to enlarge the text with, and the windows to do it in.
ZOOMS = (1.25, 2, 3)
ZOOMED_SIZES = ((1280, 800), (1920, 1080))


def zoomed_to(driver, level):
    """Ctrl and + until the page is zoomed to `level` or more (or as near
    as the browser's steps come: WebKit's are of 20 %); the zoom."""
    zoom = driver.execute_script(DEVICE_TEXT)["zoom"]
    for _ in range(24):
        if zoom >= level * 0.97:
            break
        zoom = zoom_pressed(driver, "ctrl+plus")
    return zoom


def check_zoomed_screens(driver, site):
    """Zoomed by the browser from 125 % to 300 % (Ctrl and +, the page then
    loaded at the zoom the browser keeps for its site): after every answer
    the screen just written is shown (a result from its box's first row, a
    question down to the cursor), the result's number is on screen, and
    the bar says where the answer goes while its row is out of view."""
    failures = []
    for width, height in ZOOMED_SIZES:
        emulate(driver, width, height, False)
        driver.get(site.url())
        settles_at(driver, START)
        for level in ZOOMS:
            zoom = zoomed_to(driver, level)
            if zoom < level * 0.97:
                failures.append(f"{width} x {height}: Ctrl and + zoomed to {zoom * 100:.0f} % only")
            found, _ = screens_in_view(driver, site, f"{width} x {height} at {zoom * 100:.0f} %")
            failures += found
        zoom_pressed(driver, "ctrl+0")
    return failures


check_browser_zoom.windowed = check_zoomed_screens.windowed = True


# How many cells a full-width character of the start question takes as
# drawn in the terminal's rows.
CELLS_OF_WIDE = """
const terminal = window.mirokante.terminal;
const cell = parseFloat(terminal.element.querySelector(".xterm-screen").style.width) / terminal.cols;
for (const row of terminal.element.querySelectorAll(".xterm-rows > div")) {
  const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.indexOf("続");
    if (at >= 0) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      return range.getBoundingClientRect().width / cell;
    }
  }
}
return null;"""


# The rows whose line is taller than the row (its glyphs' bottoms cut off).
LINES_BEYOND_ROWS = """
return [...window.mirokante.terminal.element.querySelectorAll('.xterm-rows > div')].filter(
  (row) => parseFloat(getComputedStyle(row).lineHeight) > row.getBoundingClientRect().height + 0.5
).map((row) => [getComputedStyle(row).lineHeight, row.getBoundingClientRect().height]);"""


def check_text_zoom_only(driver, site):
    """Firefox's Zoom Text Only (its text zoomed, nothing else), pressed as a
    user presses it and the page then loaded at it: the terminal's text is
    drawn in its cells (a full-width character two of them, never wider),
    each row's line no taller than the row, and the bar's text grows."""
    failures = []
    emulate(driver, 1280, 800, False)
    driver.get(site.url())
    settles_at(driver, START)
    bar_text = "return parseFloat(getComputedStyle(document.getElementById('bar')).fontSize)"
    first_bar = driver.execute_script(bar_text)
    for where in ("zoomed", "zoomed", "zoomed", "zoomed", "zoomed", "loaded zoomed"):
        if where == "loaded zoomed":
            driver.get(site.url())
            settles_at(driver, START)
        else:
            pressed("ctrl+plus")
        cells = {}

        def drawn_in_cells():
            cells["now"] = driver.execute_script(CELLS_OF_WIDE)
            return cells["now"] is not None and abs(cells["now"] - 2) < 0.1
        if not wait_until(drawn_in_cells, SETTLE_SECONDS):
            failures.append(f"{where}: a full-width character drawn {cells['now']} cells wide")
        beyond = driver.execute_script(LINES_BEYOND_ROWS)
        if beyond:
            failures.append(f"{where}: {len(beyond)} rows' lines taller than the rows, "
                            f"their text cut off below (line and row: {beyond[0]})")
    if not driver.execute_script(bar_text) > first_bar * 1.2:
        failures.append(f"the bar's text {driver.execute_script(bar_text)} px, at first {first_bar}")
    return failures


check_text_zoom_only.windowed = True
check_text_zoom_only.firefox_preferences = {"browser.zoom.full": False}

# Waits for `arguments[0]` animation frames.
FRAMES = """
const [count, done] = arguments;
let left = count;
const next = () => (left-- > 0 ? requestAnimationFrame(next) : done(true));
next();"""


def check_pixel_density(driver, site):
    """A window that moves to a screen of another pixel density, its CSS
    size the same, keeps its text's CSS size, also once resized a little
    there. (Chromium only: the density is emulated through its DevTools
    protocol.)"""
    failures = []
    for first, then in ((1, 2), (2, 1)):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1280, "height": 800, "deviceScaleFactor": first, "mobile": False})
        failures += run_session(driver, site.url(), ONE_RESULT, ends=False)
        before = text_size(driver)["font"]
        for width in (1280, 1270):
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": 800, "deviceScaleFactor": then, "mobile": False})
            # The page fits at the frame after the window's change.
            driver.execute_async_script(FRAMES, 3)
            after = text_size(driver)["font"]
            if abs(after - before) > 0.1 * before:
                failures.append(f"{first}x to {then}x, {width} CSS px wide: the text "
                                f"{before} px -> {after} px")
    return failures


def check_text_size(driver, site):
    """The bar's 文字を大きく grows the text to twice its first size and
    more in a few steps, with the result shown in view and the bar's own text
    grown as much, 文字を小さく takes it back, and the size chosen holds at
    the next visit."""
    failures = []
    for size, _ in emulated(driver, ((1280, 800, False), (390, 844, True))):
        shown, answered_on = one_result(driver, site)
        failures += shown
        first = text_size(driver)
        steps = 0
        while text_size(driver)["font"] < 2 * first["font"] and steps < 4:
            press(driver, "文字を大きく")
            steps += 1
        grown = text_size(driver)
        if grown["font"] < 2 * first["font"]:
            failures.append(f"{size}: {steps} steps grow {first['font']} px to {grown['font']}")
        # The result stays in view, rather than the cursor (view.js).
        failures += result_kept(driver, answered_on, f"{size}: grown")
        if grown["pageScrolled"]:
            failures.append(f"{size}: grown, {grown}")
        bar_grown = grown["bar"] / first["bar"]
        if abs(bar_grown / (grown["font"] / first["font"]) - 1) > 0.1:
            failures.append(f"{size}: the text grown {grown['font'] / first['font']:.2f} times, "
                            f"the bar's {bar_grown:.2f} times")
        driver.get(site.url())
        settles_at(driver, START)
        if text_size(driver)["font"] != grown["font"]:
            failures.append(f"{size}: the next visit has {text_size(driver)['font']} px, "
                            f"not the {grown['font']} chosen")
        set_text_size(driver, True)
        largest = text_size(driver)["font"]
        if abs(largest - 3 * first["font"]) > 0.15:
            failures.append(f"{size}: the largest text is {largest} px, not three times "
                            f"{first['font']} px")
        set_text_size(driver, False)
        if text_size(driver)["font"] != first["font"] or text_size(driver)["smaller"]:
            failures.append(f"{size}: 文字を小さく leaves {text_size(driver)}")
    return failures


# At the first move of the terminal's holder to the right from now on, the
# view moved back to its left edge, as a browser does when it brings the
# hidden field that takes the keys (at the cursor, in column 0) into view
# after a key.
STRAY_SCROLL = """
const holder = document.getElementById('terminal');
window.strayScrolls = 0;
holder.addEventListener('scroll', function stray() {
  if (holder.scrollLeft > 0) {
    holder.removeEventListener('scroll', stray);
    holder.scrollLeft = 0;
    window.strayScrolls = 1;
  }
});"""

# At the first scroll of the terminal's view up from its bottom from now
# on, the view one row further down, as WebKit, zoomed, may take the page's
# scroll to a row.
STRAY_LINE = """
const terminal = window.mirokante.terminal;
window.strayScrolls = 0;
const listening = terminal.onScroll(() => {
  const buffer = terminal.buffer.active;
  if (buffer.viewportY < buffer.baseY && !window.strayScrolls) {
    window.strayScrolls = 1;
    listening.dispose();
    setTimeout(() => terminal.scrollLines(1), 0);
  }
});"""

# The user's own move, once the page is settled: a wheel turned over the
# terminal, then the view a row further down or back to its left edge.
WHEELED = """
const [terminal, holder] = [window.mirokante.terminal, document.getElementById('terminal')];
holder.dispatchEvent(new WheelEvent('wheel', {deltaY: 100, bubbles: true}));
if (arguments[0]) terminal.scrollLines(1); else holder.scrollLeft = 0;"""


def check_view_held(driver, site):
    """On a phone with the text at its largest, where a result is taller
    than the view, what the page shows of it (its box from its first row,
    its number panned into view) stands against a move of the view that follows it with no
    gesture of the user's between (Firefox brings the field that takes the
    keys into view once the program has answered, on a busy phone; WebKit,
    zoomed, may take a scroll to a row for one to the next), and gives way
    to the user's own move after a wheel."""
    emulate(driver, 390, 844, True)
    driver.get(site.url())
    settles_at(driver, START)
    set_text_size(driver, True)
    failures = []
    for by_rows, stray, steps in ((True, STRAY_LINE, ONE_RESULT),
                                  (False, STRAY_SCROLL, ONE_RESULT)):
        *before, (typed, shown) = steps
        number = result_number(shown)
        for wheeled in (False, True):
            how = f"{'the view a row on' if by_rows else 'the pan undone'} after {typed!r}"
            failures += run_session(driver, site.url(), before, ends=False)
            if not wheeled:
                driver.execute_script(stray)
            answered_on = cursor_row(driver)
            type_line(driver, typed)
            wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
            driver.execute_async_script(FRAMES, 5)
            if wheeled:
                driver.execute_script(WHEELED, by_rows)
                driver.execute_async_script(FRAMES, 5)
            elif not driver.execute_script("return window.strayScrolls"):
                failures.append(f"{how}: the page never moved the view")
                continue
            written = driver.execute_script(WRITTEN, answered_on + 1, number)
            moved = (written["rowsShown"][0] > written["first"] if by_rows
                     else written["view"][0] < 0.01)
            if wheeled and not moved:
                failures.append(f"{how}, by the user after a wheel: the view moved back "
                                f"({written})")
            if not wheeled:
                failures += [f"{how}, with no gesture: {failure}"
                             for failure in out_of_view(written, number)]
    set_text_size(driver, False)
    return failures


CASES = {"phone": (check_phone, EVERY_ENGINE), "fit": (check_fit, EVERY_ENGINE),
         "view_held": (check_view_held, EVERY_ENGINE),
         "whole_screens": (check_whole_screens, EVERY_ENGINE),
         "enlarged_screens": (check_enlarged_screens, EVERY_ENGINE),
         "text_size": (check_text_size, EVERY_ENGINE),
         "zoom": (check_zoom, CHROMIUM_ONLY),
         "pixel_density": (check_pixel_density, CHROMIUM_ONLY),
         "browser_zoom": (check_browser_zoom, EVERY_ENGINE),
         "zoomed_screens": (check_zoomed_screens, EVERY_ENGINE),
         "text_zoom_only": (check_text_zoom_only, ("firefox",)),
         "alignment": (check_alignment, EVERY_ENGINE)}

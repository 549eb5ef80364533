"""A result stays in view through every change of the layout that is not
the user's own: the text size pressed either way, a window resized, a
phone turned, browser zoom; its number drawn on screen each time, with
nothing of the page over it."""
from layout_cases import (WAITS, WRITTEN, one_result, press, result_kept, set_text_size, text_size,
                          zoom_pressed, zoomed_to)
from harness import wait_until
from page_driver import SETTLE_SECONDS, START, settles_at

from browsers import EVERY_ENGINE, emulate, is_chromium

# Where the text size is pressed after a result: a desktop window, a short
# one (a phone on its side as a desktop window, where the bar's note once
# covered the number), and phones upright and on their side.
PRESSED_SIZES = ((1280, 800, False), (844, 390, False), (390, 844, True), (844, 390, True))


def sizes_pressed(driver, answered_on, where):
    """文字を大きく to the largest size, then 文字を小さく back to the first,
    the result kept after each press; as failures."""
    failures = []
    while text_size(driver)["larger"]:
        press(driver, "文字を大きく")
        failures += result_kept(driver, answered_on, f"{where}, 大きく to {text_size(driver)['font']} px")
    while text_size(driver)["smaller"]:
        press(driver, "文字を小さく")
        failures += result_kept(driver, answered_on, f"{where}, 小さく to {text_size(driver)['font']} px")
    return failures


def check_kept_in_view(driver, site):
    """After a result, at each size: every press of the text-size buttons
    either way; then, with the text at its largest, the window resized (a
    phone turned): the result's number is in view and drawn each time."""
    failures = []
    for width, height, phone in PRESSED_SIZES:
        where = f"{width} x {height}{' (a phone)' if phone else ''}"
        emulate(driver, width, height, phone)
        shown, answered_on = one_result(driver, site)
        failures += shown or sizes_pressed(driver, answered_on, where)
        set_text_size(driver, True)
        failures += result_kept(driver, answered_on, f"{where}, the text at its largest")
        turned = (height, width, phone) if phone else (width - 200, height - 60, False)
        emulate(driver, *turned)
        failures += result_kept(driver, answered_on, f"{where}, then {'turned' if phone else 'resized'} "
                                f"to {turned[0]} x {turned[1]}")
        set_text_size(driver, False)
    return failures


def check_zoom_kept(driver, site):
    """After a result, browser zoom pressed as a user presses it (Ctrl and
    + on the window) up to 300 %, then Ctrl+0: the result's number is in
    view and drawn at each zoom."""
    failures = []
    # WebKit's screenshot of a window zoomed by its own steps was seen to
    # lag the page for longer than the settling time on a busy machine (at
    # 144 % and after Ctrl+0, the rows in view right): there the rows are
    # checked, not the pixels.
    drawn = is_chromium(driver)
    for width, height in ((1280, 800), (844, 390)):
        emulate(driver, width, height, False)
        shown, answered_on = one_result(driver, site)
        failures += shown
        for level in (1.25, 2, 2.5, 3):
            zoom = zoomed_to(driver, level)
            if zoom < level * 0.97:
                failures.append(f"{width} x {height}: Ctrl and + zoomed to {zoom * 100:.0f} % only")
            failures += result_kept(driver, answered_on, f"{width} x {height} at {zoom * 100:.0f} %",
                                    drawn)
        zoom_pressed(driver, "ctrl+0")
        failures += result_kept(driver, answered_on, f"{width} x {height}, Ctrl+0", drawn)
    return failures


check_zoom_kept.windowed = True

# The bottom of the terminal's last row, and of what its holder shows above
# a scroll bar of its own (a desktop window's takes room from the rows; a
# phone's is drawn over the page for a moment, as on every page).
LAST_ROW = """
const holder = document.getElementById("terminal");
const screen = window.mirokante.terminal.element.querySelector(".xterm-screen");
return [screen.getBoundingClientRect().bottom - holder.getBoundingClientRect().top - holder.scrollTop,
        holder.clientHeight];
"""


def check_narrowest_phone(driver, site):
    """On the narrowest phone, 320 x 568 (WebKitGTK's window is never
    narrower than its toolbar), and in a desktop window as narrow, the first
    screen pans so that the question's first character and the cursor are
    in view (the banner's version is no result's number to pan to), and the
    last row is above the scroll bar the pan brings."""
    failures = []
    for phone in (True, False):
        where = "a phone" if phone else "a desktop window"
        emulate(driver, 320, 568, phone)
        driver.get(site.url())
        settles_at(driver, START)
        wait_until(lambda: driver.execute_script(WAITS), SETTLE_SECONDS)
        written = driver.execute_script(WRITTEN, 0, None)
        left, right = written["view"]
        column = written["cursorColumn"]
        if left > 0.01 or not left - 0.01 <= column <= right - 1 + 0.01:
            failures.append(f"{where}: the first screen shows columns {left:.1f} to {right:.1f}, "
                            f"the cursor in column {column}, the question's first in column 0")
        bottom, above_scroll_bar = driver.execute_script(LAST_ROW)
        if bottom > above_scroll_bar + 0.5:
            failures.append(f"{where}: the last row ends at {bottom:.1f} px, below the "
                            f"{above_scroll_bar} px its holder shows above its scroll bar")
    return failures


CASES = {"kept_in_view": (check_kept_in_view, EVERY_ENGINE),
         "narrowest_phone": (check_narrowest_phone, EVERY_ENGINE),
         "zoom_kept": (check_zoom_kept, EVERY_ENGINE)}

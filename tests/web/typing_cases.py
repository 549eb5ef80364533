"""The page's typing: sessions typed a key at a time, each answer once the
screen has settled, leave the terminal holding the screens a terminal
shows, with the echo of each answer; keys that are not text put nothing
into a line and keep the focus, Backspace erases what the screen shows;
what an input method composes, or a keyboard inserts without keys after
any key, arrives once, and what draws nothing is not sent; a pasted escape
sequence is dropped whole; Ctrl+C copies a selection and Ctrl+V pastes."""
import time

from expected_screens import (average_weight, average_weight_box, continue_prompt,
                              every_screen_steps, height_prompt, menu, not_a_number_hint, quit_text,
                              start_question)
from selenium.webdriver.common.keys import Keys

from browsers import CHROMIUM_ONLY, EVERY_ENGINE
from harness import wait_until
from page_driver import (CTRL_D, KEYS_FOCUSED, SETTLE_SECONDS, START, differences, insert_text,
                         keyboard, run_session, settles_at, shown, tidy, type_line)


# Each session: what is typed, a line at a time (or Ctrl+D), and what the
# program must have shown after it.
SESSIONS = {
    # The model's session through every screen, from the start question on.
    "every_item": every_screen_steps()[1:],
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
def check_sessions(driver, site):
    url = site.url()
    failures = []
    for name, steps in SESSIONS.items():
        failures += [f"{name}: {failure}" for failure in run_session(driver, url, steps)]
    return failures


def check_input_method(driver, site):
    """What a Japanese input method composes and then commits arrives as if
    typed, once; the full-width digits are then not a number."""
    driver.get(site.url())
    failures = []
    settles_at(driver, START)
    keyboard(driver).click()
    for composing in ("１", "１７", "１７０"):
        driver.execute_cdp_cmd("Input.imeSetComposition", {
            "text": composing, "selectionStart": len(composing), "selectionEnd": len(composing)})
    driver.execute_cdp_cmd("Input.insertText", {"text": "１７０"})
    keyboard(driver).send_keys(Keys.ENTER)
    expected = START + "１７０\n" + not_a_number_hint + start_question
    failures += differences(driver, expected, "composed input")
    # Then the same text inserted again, as dictation or a picker would.
    for composing in ("１", "１７"):
        driver.execute_cdp_cmd("Input.imeSetComposition", {
            "text": composing, "selectionStart": len(composing), "selectionEnd": len(composing)})
    driver.execute_cdp_cmd("Input.insertText", {"text": "１７"})
    insert_text(driver, "１７")
    keyboard(driver).send_keys(Keys.ENTER)
    expected += "１７１７\n" + not_a_number_hint + start_question
    failures += differences(driver, expected, "composed, then the same text inserted")
    return failures


NOT_TEXT = {"Left": Keys.LEFT, "Right": Keys.RIGHT, "Up": Keys.UP, "Down": Keys.DOWN,
            "Home": Keys.HOME, "End": Keys.END, "Delete": Keys.DELETE, "PageUp": Keys.PAGE_UP,
            "PageDown": Keys.PAGE_DOWN, "Insert": Keys.INSERT, "F1": Keys.F1, "F5": Keys.F5,
            "F12": Keys.F12, "Escape": Keys.ESCAPE, "Shift+Tab": Keys.SHIFT + Keys.TAB}


def check_keys(driver, site):
    """`1`, a key that is not text, Enter: the answer 1. A line longer
    than the terminal's width, taken back to part of its first row, shows
    what is left of it; characters of no width (a variation selector, a
    skin tone, a joiner) are taken back with the one they follow."""
    failures = []
    url = site.url()
    for name, key in NOT_TEXT.items():
        driver.get(url)
        settles_at(driver, START)
        keys = keyboard(driver)
        keys.send_keys("1")
        keys.send_keys(key)
        if not driver.execute_script(KEYS_FOCUSED):
            failures.append(f"1, {name}: the terminal lost the focus while the program runs")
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


# After each kind of key, text inserted with no key of its own: what the
# menu gets of `1`, the key, an inserted 7, `0` and Enter, and what it
# shows after (170 is no item: the menu again).
AFTER_KEYS = (("Shift", Keys.SHIFT, "170\n" + menu), ("Meta", Keys.META, "170\n" + menu),
              ("Escape", Keys.ESCAPE, "170\n" + menu), ("Tab", Keys.TAB, "170\n" + menu),
              ("Left", Keys.LEFT, "170\n" + menu), ("Backspace", Keys.BACKSPACE, "70\n" + menu),
              ("Enter", Keys.ENTER, "1\n" + height_prompt + "70\n"
               + average_weight_box(average_weight(70)) + continue_prompt(2)))
AT_THE_MENU = START + "1\n" + menu


def at_the_menu(driver, site):
    driver.get(site.url())
    settles_at(driver, START)
    keys = keyboard(driver)
    keys.click()
    type_line(driver, "1")
    settles_at(driver, AT_THE_MENU)
    return keys


def check_inserted_text(driver, site):
    """Text inserted with no key pressed (dictation, a character picker,
    some phone keyboards) arrives once, whatever key came before it; what
    draws nothing (a zero-width space, a soft hyphen) is not sent."""
    failures = []
    for name, key, answered in AFTER_KEYS:
        keys = at_the_menu(driver, site)
        keys.send_keys("1")
        keys.send_keys(key)
        insert_text(driver, "7")
        keys.send_keys("0")
        keys.send_keys(Keys.ENTER)
        failures += differences(driver, AT_THE_MENU + answered,
                                f"1, {name}, an inserted 7, 0, Enter")
    for texts in (("1", "\u200b", "\u00ad", "7", "\u2060", "0"),
                  ("1\u200b7\u00ad0\u2060\ufeff\u200e\u200d",)):
        keys = at_the_menu(driver, site)
        for text in texts:
            insert_text(driver, text)
        keys.send_keys(Keys.ENTER)
        failures += differences(driver, AT_THE_MENU + "170\n" + menu,
                                f"{ascii(''.join(texts))} inserted")
        failures += left_in_field(driver, f"{ascii(''.join(texts))} inserted")
    # A 7 composed between keys, its commit's input before compositionend
    # or after it (as some browsers send it), or none.
    for order in ("input, then end", "end, then input", "end alone"):
        keys = at_the_menu(driver, site)
        keys.send_keys("1")
        driver.execute_script(COMPOSED, order)
        time.sleep(0.05)
        keys.send_keys("0")
        keys.send_keys(Keys.ENTER)
        failures += differences(driver, AT_THE_MENU + "170\n" + menu,
                                f"1, a composed 7 ({order}), 0, Enter")
        failures += left_in_field(driver, f"a composed 7 ({order})")
    # Keys and a phone keyboard's keys mixed in every order.
    for order in ("kks", "ksk", "skk", "sss", "sks"):
        keys = at_the_menu(driver, site)
        for kind, digit in zip(order, "170"):
            if kind == "k":
                keys.send_keys(digit)
            else:
                soft_key(driver, digit)
        keys.send_keys(Keys.ENTER)
        failures += differences(driver, AT_THE_MENU + "170\n" + menu,
                                f"1, 7, 0 as {order} (k a key, s a phone keyboard's)")
    return failures


# A phone keyboard's key, as Android's send theirs: a keydown of code 229
# naming no key, the text inserted, a keyup of 229; each a task of its own.
SOFT_KEY = """
const keys = window.mirokante.terminal.textarea;
keys.focus();
const [type, text] = arguments;
if (type === 'insert') {
  document.execCommand('insertText', false, text);
} else {
  const event = new KeyboardEvent(type, {key: 'Unidentified', bubbles: true, cancelable: true});
  // Not every engine takes a key code from the event's init.
  for (const name of ['keyCode', 'which']) Object.defineProperty(event, name, {value: 229});
  keys.dispatchEvent(event);
}"""


def left_in_field(driver, what):
    """The answers gone by left in the field that takes the keys, which a
    screen reader would read as its value, as failures."""
    value = driver.execute_script("return window.mirokante.terminal.textarea.value")
    return [f"{what}: the field that takes the keys holds {value!r}"] if value else []


# An input method's composition of a 7, as each engine may send it: the
# composed text in the field, then its commit, the input of type insertText
# (not composing) before compositionend or after it, or no input at all.
COMPOSED = """
const keys = window.mirokante.terminal.textarea;
keys.focus();
const order = arguments[0];
const send = (event) => keys.dispatchEvent(event);
const composition = (type) => new CompositionEvent(type, {data: type === 'compositionstart' ? '' : '7',
                                                          bubbles: true});
const input = (inputType, isComposing) => new InputEvent('input', {inputType, data: '7', isComposing,
                                                                   bubbles: true});
send(composition('compositionstart'));
send(composition('compositionupdate'));
keys.value += '7';
send(input('insertCompositionText', true));
if (order === 'input, then end') send(input('insertText', false));
send(composition('compositionend'));
if (order === 'end, then input') send(input('insertText', false));"""


def soft_key(driver, text):
    for step in ("keydown", "insert", "keyup"):
        driver.execute_script(SOFT_KEY, step, text)
    time.sleep(0.05)


# Pasted text, as a paste event hands it to the terminal, and the answer
# the program must get of it.
PASTED = (("1\x1b70", "170"), ("1\x1b[31m70", "170"), ("1\x1b]0;title\x0770", "170"),
          ("1\x1b]8;;http://example.invalid/\x1b\\70", "170"), ("1\x1bOP70", "170"),
          # An ESC and a digit pasted alone: not Alt with the digit.
          ("\x1b7", "7"))
PASTE = """
const keys = window.mirokante.terminal.textarea;
keys.focus();
const data = new DataTransfer();
data.setData('text/plain', arguments[0]);
const event = new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                           cancelable: true});
// Firefox makes a paste event of its own with empty data: it is given ours.
if (!event.clipboardData || event.clipboardData.getData('text/plain') !== arguments[0]) {
  Object.defineProperty(event, 'clipboardData', {value: data});
}
keys.dispatchEvent(event);"""


def check_pasted(driver, site):
    """A pasted escape sequence is dropped whole (CSI, SS3, OSC up to its
    end), a lone ESC alone."""
    failures = []
    for pasted, answer in PASTED:
        keys = at_the_menu(driver, site)
        driver.execute_script(PASTE, pasted)
        keys.send_keys(Keys.ENTER)
        failures += differences(driver, AT_THE_MENU + answer + "\n" + menu, f"pasted {pasted!r}")
    return failures


def check_long_paste(driver, site):
    """A pasted line taller than the rows below the menu is shown by its
    end, the menu still above it, and Backspace over all of it leaves
    nothing of it anywhere in the terminal, scrolled back included: the
    screen is as before the paste, and the answer typed then is the one
    the program gets."""
    failures = []
    for pasted in ("1" * 5000, "あ" * 2500):
        at_the_menu(driver, site)
        driver.execute_script(PASTE, pasted)
        before = tidy(AT_THE_MENU)

        def tail_shown():
            now = shown(driver)
            line = now[len(before):].lstrip("\n")
            return (now.startswith(before) and line.startswith("<")
                    and line.replace("\n", "").endswith(pasted[-30:]))
        if not wait_until(tail_shown, SETTLE_SECONDS):
            failures.append(f"{len(pasted)} pasted: the line's end is not shown after a <: "
                            f"{shown(driver)[len(before):][:200]!r}")
        driver.execute_script("window.mirokante.terminal.input('\\x7f'.repeat(arguments[0]))",
                              len(pasted))
        failures += differences(driver, AT_THE_MENU, f"{len(pasted)} pasted, then erased")
        type_line(driver, "1")
        failures += differences(driver, AT_THE_MENU + "1\n" + height_prompt,
                                f"{len(pasted)} pasted, erased, then 1")
    return failures


def clipboard(driver):
    return driver.execute_async_script(
        "navigator.clipboard.readText().then(arguments[0], (error) => arguments[0]('! ' + error))")


def check_copy_paste(driver, site):
    """Ctrl+C with a selection copies it, without one does nothing; Ctrl+V
    pastes into the answer."""
    failures = []
    url = site.url()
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


# Chromium only: what needs its DevTools protocol (an input method's
# composition, the clipboard's permission and key bindings).
CASES = {"sessions": (check_sessions, EVERY_ENGINE), "keys": (check_keys, EVERY_ENGINE),
         "inserted_text": (check_inserted_text, EVERY_ENGINE), "pasted": (check_pasted, EVERY_ENGINE),
         "long_paste": (check_long_paste, EVERY_ENGINE),
         "input_method": (check_input_method, CHROMIUM_ONLY),
         "copy_paste": (check_copy_paste, CHROMIUM_ONLY)}

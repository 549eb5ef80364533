"""The page around the session: colours, starting again, one origin and a
clean log, the bar that says the page loads, could not load, how to leave
the terminal and that the session has ended; every script that cannot
load (missing, of the wrong type, or not parsing) said as an alert; the
text of noscript in view; forced colours that leave the terminal legible
with nothing over it; the page's description, policy and viewport, and
its manifest."""
import pathlib
import re

from expected_screens import (COLOURED_LINES, MENU_LABELS, TITLE, about, average_weight,
                              average_weight_box, banner, continue_prompt, height_prompt, menu,
                              quit_text, version, version_steps)
from harness import colour_source, display_columns, first_difference, wait_until
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browsers import (CHROMIUM_ONLY, EVERY_ENGINE, FOCUSED_WINDOWS, STALLED_SECONDS, emulate,
                      plain_name, serve)
from page_driver import (KEYS_FOCUSED, PIXELS, SETTLE_SECONDS, START, differences, keyboard,
                         logged_problems, run_session, screenshot, settles_at, tidy, type_line)
from page_driver import shown as shown_text

ALERT_SECONDS = 5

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


def palette_colour(line):
    """The palette colour xterm.js gives a line of the model's: the ANSI
    colour of COLOURED_LINES as its index (cyan, 36, is 6), -1 where the
    line is plain."""
    ansi = COLOURED_LINES.get(line.strip())
    return -1 if ansi is None else ansi - 30 if ansi < 90 else ansi - 90 + 8


def check_colours(driver, site):
    """The banner, the version and the menu in the model's colours (cyan,
    dark yellow, plain)."""
    failures = run_session(driver, site.url(), [("1", menu), *version_steps()], ends=False)
    for what, screen, text in (("banner", banner, TITLE + "*"), ("version line", version, "Ver"),
                               ("menu", menu, MENU_LABELS[0])):
        line = next(line for line in screen.splitlines() if text in line)
        column = display_columns(line) - display_columns(line.lstrip())
        got, expected = cell_colour(driver, text, column), palette_colour(line)
        if got != expected:
            failures.append(f"the {what} has colour {got}, expected {expected}"
                            f"{colour_source(line.strip())}")
    return failures


def check_again(driver, site):
    """Enter or the button after the end starts again."""
    url = site.url()
    failures = run_session(driver, url, [("0", quit_text)])
    keyboard(driver).send_keys(Keys.ENTER)
    failures += differences(driver, START, "Enter after the end")
    failures += run_session(driver, url, [("1", menu), ("0", quit_text)])
    driver.find_element(By.ID, "again").click()
    failures += differences(driver, START, "the button after the end")
    return failures


def check_origin(driver, site):
    """Nothing is asked of another origin, the icon, the styles and the
    program are loaded, and nothing is logged as an error."""
    failures = run_session(driver, site.url(), [("1", menu), ("22", about + continue_prompt(3)),
                                         ("1", menu), ("0", quit_text)])
    asked = driver.execute_script(
        "return performance.getEntriesByType('resource').map((entry) => entry.name)"
        ".concat([location.href])")
    origin = driver.execute_script("return location.origin")
    failures += [f"a request to another origin: {name}" for name in asked
                 if not name.startswith(origin + "/")]
    for names in ("favicon.ico", "xterm/xterm.css", "mirokante.wasm"):
        if not any(plain_name(name).endswith("/" + names) for name in asked):
            failures.append(f"{names} was never loaded")
    failures += logged_problems(driver)
    return failures


STATUS = """
const status = document.querySelector('[role=status]');
const alert = document.querySelector('[role=alert]');
return {status: status ? status.textContent : null, statusOutside: status ?
          !status.closest('.xterm') : false,
        alert: alert && !alert.hidden ? alert.textContent : null};"""


def served_session(driver, site, **served):
    """The shortest session, of a site served so (serve's arguments): what
    differs from its screens."""
    with serve(site.folder, **served) as server:
        return run_session(driver, server.url(), [("0", quit_text)])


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
    png = screenshot(driver)
    right = driver.execute_async_script(PIXELS, png, [band])[0]
    return right is not None and right > left + width / 4


# Where the field that takes the keys stands, in the terminal's cells: an
# input method shows what is being composed there.
KEY_FIELD = """
const terminal = window.mirokante.terminal;
const screen = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
const field = terminal.textarea.getBoundingClientRect();
return {column: (field.left - screen.left) / (screen.width / terminal.cols),
        row: (field.top - screen.top) / (screen.height / terminal.rows),
        cursor: [terminal.buffer.active.cursorX, terminal.buffer.active.cursorY]};"""


def check_status(driver, site):
    """While the program loads the page says so, and what is typed then is
    answered below the banner; a program that cannot load is announced as
    an alert that says to reload, even after keys were typed; a program
    sent as another type than application/wasm runs all the same; while the
    program runs the field that takes the keys stands at the cursor, the bar
    says how to leave the terminal, and Escape then Tab does; the end is announced in a status region outside the
    terminal, the cursor hidden, and Tab reaches the button."""
    failures = []
    url = site.url()
    with serve(site.folder, slow=("mirokante.wasm",)) as slow:
        driver.get(slow.url())
        # The terminal open, with its field for the keys, the program not yet.
        wait_until(lambda: driver.execute_script(
            "return !!document.querySelector('.xterm-helper-textarea')"), SETTLE_SECONDS)
        said = driver.execute_script(STATUS)
        if not said["status"] or "読み込んで" not in said["status"]:
            failures.append(f"while loading, the status says {said['status']!r}")
        keyboard(driver).send_keys("1" + Keys.ENTER)
        expected = START + "1\n" + menu
        now = settles_at(driver, expected + "\n")
        if now != tidy(expected):
            failures.append("typed while loading: " + first_difference(now, tidy(expected)))
    with serve(site.folder, missing=("mirokante.wasm",)) as broken:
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
    # A host that sends the program as another type than application/wasm:
    # it cannot be compiled as it streams in, but runs all the same.
    failures += [f"the program sent as plain text: {failure}"
                 for failure in served_session(driver, site, mistyped=("mirokante.wasm",))]
    failures += run_session(driver, url, [], ends=False)
    field = driver.execute_script(KEY_FIELD)
    if abs(field["column"] - field["cursor"][0]) > 0.5 or abs(field["row"] - field["cursor"][1]) > 0.5:
        failures.append(f"at the start, the field that takes the keys is at column {field['column']:.1f}, "
                        f"row {field['row']:.1f}, not at the cursor {field['cursor']}")
    hint = driver.execute_script(
        "const hint = document.getElementById('tab-hint');"
        "return hint && getComputedStyle(hint).visibility === 'visible' ? hint.textContent : null")
    if not hint or "Tab" not in hint or "Esc" not in hint:
        failures.append(f"while the program runs, the bar says {hint!r} of leaving the terminal")
    ActionChains(driver).send_keys(Keys.ESCAPE).send_keys(Keys.TAB).perform()
    if driver.execute_script(KEYS_FOCUSED):
        failures.append("Escape, then Tab: the terminal keeps the focus")
    keyboard(driver).click()
    ActionChains(driver).send_keys(Keys.ESCAPE).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
        Keys.SHIFT).perform()
    if driver.execute_script(KEYS_FOCUSED):
        failures.append("Escape, then Shift+Tab: the terminal keeps the focus")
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


# What the page tells a screen reader: its own live region's text, every
# live region xterm.js keeps with whether it speaks, and the answer field's
# label and description.
HEARD = """
const keys = window.mirokante.terminal.textarea;
const described = document.getElementById(keys.getAttribute('aria-describedby') || '');
return {spoken: document.getElementById('spoken').textContent,
        xterm: [...document.querySelectorAll('.xterm-accessibility [aria-live]')].map(
          (region) => [region.getAttribute('aria-live'), region.textContent]),
        label: keys.getAttribute('aria-label'),
        description: described ? described.textContent : null,
        rows: [...document.querySelectorAll('.xterm-accessibility-tree > div')].map(
          (row) => [row.textContent, row.getAttribute('aria-hidden') === 'true'])};"""
# What xterm.js says of itself in English, unless told otherwise.
XTERM_ENGLISH = ("Too much output", "Terminal input")
RULE_RUN = re.compile(r"[*_=]{4,}")


def unruled(text):
    """`text` without its blanks and the characters of rules and borders."""
    return re.sub(r"[\s\u3000*_=]", "", text)


def check_heard(driver, site):
    """A screen reader hears each screen once, in Japanese, without the
    rules that draw boxes: a result as its sentence, the long screens
    whole; in browse mode it reads no rule in the terminal's rows; xterm.js's
    own regions are silent and say nothing in English; the answer field is
    described by its way out."""
    failures = []
    url = site.url()
    steps = [("1", menu), ("1", height_prompt),
             ("170", average_weight_box(average_weight(170)) + continue_prompt(2)),
             ("1", menu), ("22", about + continue_prompt(5))]
    driver.get(url)
    expected = START
    settles_at(driver, expected)
    for typed, screens in steps:
        expected += type_line(driver, typed) + screens
        if settles_at(driver, expected) != tidy(expected):
            return failures + [f"the screens after {typed!r} are not as expected"]
        # Each step's screen is told a moment after it is drawn: until its
        # first line is, the region may hold the step's before.
        first = next(line for line in map(unruled, screens.split("\n")) if line)
        wait_until(lambda: first in unruled(driver.execute_script(HEARD)["spoken"]),
                   SETTLE_SECONDS)
        heard = driver.execute_script(HEARD)
        where = f"after {typed!r}"
        if RULE_RUN.search(heard["spoken"]):
            failures.append(f"{where}: a rule is read out: {heard['spoken']!r}")
        # In browse mode the terminal's rows are read as they stand: none
        # that only draws a rule, and none with words hidden.
        for text, hidden in heard["rows"]:
            if not hidden and RULE_RUN.search(text):
                failures.append(f"{where}: the row {text!r} is read in browse mode")
            if hidden and unruled(text):
                failures.append(f"{where}: the row {text!r} is hidden in browse mode")
        for live, text in heard["xterm"]:
            if live != "off" or any(english in text for english in XTERM_ENGLISH):
                failures.append(f"{where}: xterm.js's region (aria-live={live}) says {text!r}")
        if typed == "170" and "平均体重はおよそ 60 kgです。" not in heard["spoken"].split("\n"):
            failures.append(f"{where}: the result is heard as {heard['spoken']!r}")
        if typed == "22" and "product by" not in heard["spoken"]:
            failures.append(f"{where}: the note about the software is heard as "
                            f"{heard['spoken']!r}")
    heard = driver.execute_script(HEARD)
    if any(english in (heard["label"] or "") for english in XTERM_ENGLISH):
        failures.append(f"the answer field is labelled {heard['label']!r}")
    if not heard["description"] or "Esc" not in heard["description"]:
        failures.append(f"the answer field is described as {heard['description']!r}")
    return failures


def check_size_keys(driver, site):
    """The text-size buttons pressed from the keyboard keep the focus, at
    their ends too (where they say so), a screen reader hears the size, and
    the keys meant for them put nothing into the answer."""
    failures = run_session(driver, site.url(), [("1", menu)], ends=False)
    # The menu told first (a moment after it is drawn), so that what the
    # presses tell is the region's last.
    wait_until(lambda: "下の項目" in driver.execute_script(SIZE_BUTTON, "larger")["spoken"],
               SETTLE_SECONDS)
    typed = START + "1\n" + menu + "0"
    font = driver.execute_script("return window.mirokante.terminal.options.fontSize")
    driver.execute_script("document.getElementById('larger').focus()")
    for key in (Keys.ENTER, Keys.SPACE):
        ActionChains(driver).send_keys(key).perform()
        grown = driver.execute_script("return window.mirokante.terminal.options.fontSize")
        focused = driver.execute_script("return document.activeElement.id")
        if grown <= font or focused != "larger":
            failures.append(f"{key!r} on 大きく: the text {font} px -> {grown} px, the focus on "
                            f"{focused!r}")
        font = grown
    # To either end and once more: the button keeps the focus, says that it
    # is at its end, and a screen reader hears each size.
    for button, end in (("larger", "大きい"), ("smaller", "小さい")):
        driver.execute_script(f"document.getElementById('{button}').focus()")
        for _ in range(PRESSES_PAST_AN_END):
            ActionChains(driver).send_keys(Keys.ENTER).perform()
        state = driver.execute_script(SIZE_BUTTON, button)
        if state["focused"] != button or state["ended"] != "true" or end not in state["spoken"]:
            failures.append(f"{button} pressed past its end: {state}")
    driver.execute_script("window.mirokante.terminal.focus()")
    ActionChains(driver).send_keys("0").perform()
    if not wait_until(lambda: shown_text(driver) == tidy(typed), SETTLE_SECONDS):
        failures.append("after the buttons, the answer holds "
                        + first_difference(shown_text(driver), tidy(typed)))
    return failures


# The page offers six text sizes: a press more than from one end to the other.
PRESSES_PAST_AN_END = 6
SIZE_BUTTON = """
return {focused: document.activeElement.id,
        ended: document.getElementById(arguments[0]).getAttribute('aria-disabled'),
        spoken: document.getElementById('spoken').textContent};"""


def check_page(driver, site):
    """A Japanese description, a content security policy of the page's own
    origin (and WebAssembly, and its one inline script by its hash) that
    nothing breaks, and a viewport that lets a user zoom."""
    failures = run_session(driver, site.url(), [("1", menu), ("0", quit_text)])
    meta = driver.execute_script("""
const content = (selector) => { const m = document.querySelector(selector); return m ? m.content : null; };
return {description: content('meta[name=description]'),
        policy: content('meta[http-equiv=Content-Security-Policy]'),
        viewport: content('meta[name=viewport]')};""")
    if not meta["description"] or not any("\u3040" <= c <= "\u9fff" for c in meta["description"]):
        failures.append(f"description: {meta['description']!r}")
    policy = meta["policy"] or ""
    if "default-src 'self'" not in policy or "*" in policy or "unsafe-eval'" in policy.replace(
            "wasm-unsafe-eval'", "") or "'unsafe-inline'" in policy.split("script-src")[-1].split(";")[0]:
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


def check_manifest(driver, site):
    """A web app manifest with Japanese names, addresses relative to the
    site (any folder it is hosted in), shown on its own, in the terminal's
    colours, with PNG icons of the sizes it names, a maskable one, and an
    icon for iOS."""
    failures = run_session(driver, site.url(), [("1", menu), ("0", quit_text)])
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


def scripts_of(folder):
    """Every module of the site, each of which stops the page when it
    cannot load, by its name before its content's hash; not the service
    worker."""
    return sorted({plain_name(path.name) for path in pathlib.Path(folder).rglob("*")
                   if path.suffix in (".js", ".mjs")} - {"service-worker.js"})


def alert_within(driver, seconds):
    wait_until(lambda: driver.execute_script(STATUS)["alert"], seconds)
    return driver.execute_script(STATUS)["alert"]


def check_load_failures(driver, site):
    """Each script missing in turn, and some served as plain text or ending
    in a syntax error, and each stylesheet missing or served as plain text:
    the Japanese alert within a few seconds, the status no longer saying
    that the page loads."""
    failures = []
    scripts = scripts_of(site.folder)
    if len(scripts) < 3:
        failures.append(f"the site's modules are {scripts}: page.js, xterm.js and the glue expected")
    trials = [("missing", {"missing": (name,)}) for name in scripts]
    trials += [("served as text", {"mistyped": (name,)}) for name in ("page.js", "mirokante.js")]
    trials += [("not parsing", {"broken": (name,)}) for name in ("page.js", "xterm.mjs")]
    trials += [(how, {kind: (name,)}) for name in ("page.css", "xterm.css")
               for how, kind in (("missing", "missing"), ("served as text", "mistyped"))]
    for how, blocked in trials:
        name = next(iter(blocked.values()))[0]
        with serve(site.folder, **blocked) as served:
            driver.get(served.url())
            alert = alert_within(driver, ALERT_SECONDS)
            said = driver.execute_script(STATUS)
            if not alert or "再読み込み" not in alert or "読み込んで" in (said["status"] or ""):
                failures.append(f"{name} {how}: {said}")
    # The watcher, which says all this, cannot go missing or stall itself:
    # the page holds it (the trials above show that it runs there).
    watchers = [path.name for path in pathlib.Path(site.folder).rglob("watch*")]
    page = (pathlib.Path(site.folder) / "index.html").read_text(encoding="utf-8")
    if watchers or "watch" in " ".join(re.findall(r"<script[^>]*>", page)):
        failures.append(f"the watcher is a file the page asks for: {watchers}")
    # With neither stylesheet, the page's own first rules: dark, the
    # heading for screen readers out of sight, the bar at the bottom.
    with serve(site.folder, missing=("page.css", "xterm.css")) as served:
        driver.get(served.url())
        alert_within(driver, ALERT_SECONDS)
        unstyled = driver.execute_script(UNSTYLED)
        if unstyled != {"background": "rgb(0, 0, 0)", "heading": 1, "barAtBottom": True}:
            failures.append(f"without its stylesheets the page is {unstyled}")
    return failures


UNSTYLED = """
const bar = document.getElementById('bar').getBoundingClientRect();
return {background: getComputedStyle(document.body).backgroundColor,
        heading: Math.round(document.querySelector('h1').getBoundingClientRect().height),
        barAtBottom: Math.abs(bar.bottom - window.innerHeight) < 2};"""


# A page of the site in a frame of a page that runs nothing (the site's
# README.txt, so that no service worker serves the frame): every half
# second, what its status and its alert say, until the alert shows or
# `arguments[0]` s have passed.
STALLED_PAGE = """
const [seconds, done] = [arguments[0], arguments[arguments.length - 1]];
const frame = document.createElement('iframe');
frame.src = 'index.html?stalled';
document.body.append(frame);
const said = [];
const started = Date.now();
const look = () => {
  const doc = frame.contentDocument;
  const status = doc && doc.getElementById('status');
  const problem = doc && doc.getElementById('problem');
  const state = frame.contentWindow.history.state;
  const now = {at: (Date.now() - started) / 1000, status: status ? status.textContent : null,
               alert: !!problem && !problem.hidden,
               again: !!(state && state.loadedAgainAt) && !!doc && !!doc.body &&
                      doc.body.dataset.phase === 'running'};
  said.push(now);
  if (now.alert || now.again || now.at > seconds) done(said);
  else setTimeout(look, 500);
};
look();"""
STALLED_TEXT = "読み込みに時間がかかっています"


def check_stalled(driver, site):
    """A file that neither comes nor fails (the program, a script, a
    stylesheet): after about 20 s the bar says that the network is slow or
    gone, and once the file fails the alert says the page could not load;
    or, where the page ran meanwhile and its worker took it (a stylesheet
    stalled), the page loads again from that worker, and runs."""
    failures = []
    for name in ("mirokante.wasm", "page.js", "compile.js", "page.css", "xterm.css"):
        with serve(site.folder, stalled=(name,)) as served:
            driver.get(served.url("README.txt"))
            said = driver.execute_async_script(STALLED_PAGE, STALLED_SECONDS + 20)
        noticed = [moment["at"] for moment in said if STALLED_TEXT in (moment["status"] or "")]
        if not noticed or not 15 <= noticed[0] <= 25:
            failures.append(f"{name} stalled: the bar said {[m['status'] for m in said[::10]]}")
        if not said[-1]["alert"] and not said[-1]["again"]:
            failures.append(f"{name} stalled, then not found: no alert by {said[-1]['at']:.0f} s")
    return failures


NOSCRIPT = """
const text = [...document.querySelectorAll('p')].find(
  (p) => p.textContent.includes('JavaScript') && p.getBoundingClientRect().width > 0);
if (!text) return null;
const range = document.createRange();
range.selectNodeContents(text);
const box = range.getBoundingClientRect();
return {top: box.top, bottom: box.bottom, left: box.left, right: box.right,
        height: innerHeight, width: innerWidth, font: parseFloat(getComputedStyle(text).fontSize),
        loading: getComputedStyle(document.getElementById('status')).display !== 'none'};"""


def check_noscript(driver, site):
    """With JavaScript off, the page says that it needs it, in the middle
    of the window, legible, and does not say that it loads; on a desktop
    and on a phone. (Chromium only: scripts are turned off through its
    DevTools protocol.)"""
    failures = []
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    for width, height, phone in ((1280, 800, False), (390, 844, True)):
        emulate(driver, width, height, phone)
        driver.get(site.url())
        got = driver.execute_script(NOSCRIPT)
        where = f"{width} x {height}: the noscript text"
        if not got or got["top"] < 0 or got["bottom"] > got["height"] or got["loading"]:
            failures.append(f"{where}: {got}")
            continue
        middle = ((got["left"] + got["right"]) / 2, (got["top"] + got["bottom"]) / 2)
        if abs(middle[0] - got["width"] / 2) > got["width"] / 10 or \
                abs(middle[1] - got["height"] / 2) > got["height"] / 5:
            failures.append(f"{where} is not in the middle: {got}")
        if got["font"] < 16:
            failures.append(f"{where} is {got['font']} px")
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
    return failures


# The bands of the rows above the banner's box, blank in the screens, and of
# the banner's title row, in CSS px.
BANNER_BANDS = """
const terminal = window.mirokante.terminal;
const buffer = terminal.buffer.active;
const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
const cell = screen.height / terminal.rows;
let title = -1;
for (let y = 0; y < buffer.length && title < 0; y++) {
  if (buffer.getLine(y).translateToString(true).includes(arguments[0])) title = y;
}
const top = screen.top + (title - buffer.viewportY) * cell;
return [[screen.top, screen.top + 4 * cell, screen.left, screen.right],
        [top, top + cell, screen.left, screen.right]];"""


def check_forced_colours(driver, site):
    """In forced colours (Windows high contrast) the terminal still draws
    its text, and nothing is drawn over it: the blank rows above the banner
    stay dark. (Chromium only: forced colours are emulated through its
    DevTools protocol.)"""
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "forced-colors", "value": "active"}]})
    failures = run_session(driver, site.url(), [("1", menu)], ends=False)
    driver.execute_script("window.mirokante.terminal.scrollToTop()")
    bands = driver.execute_script(BANNER_BANDS, TITLE)
    png = screenshot(driver)
    blank, title = driver.execute_async_script(PIXELS, png, bands)
    if blank is not None:
        failures.append(f"forced colours: something is drawn over the blank rows (to {blank} px)")
    if title is None:
        failures.append("forced colours: the banner's title is not drawn")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    return failures


CASES = {"colours": (check_colours, EVERY_ENGINE), "again": (check_again, EVERY_ENGINE),
         "stalled": (check_stalled, EVERY_ENGINE),
         "heard": (check_heard, EVERY_ENGINE), "size_keys": (check_size_keys, FOCUSED_WINDOWS),
         "origin": (check_origin, EVERY_ENGINE), "status": (check_status, EVERY_ENGINE),
         "load_failures": (check_load_failures, EVERY_ENGINE), "page": (check_page, EVERY_ENGINE),
         "manifest": (check_manifest, EVERY_ENGINE), "noscript": (check_noscript, CHROMIUM_ONLY),
         "forced_colours": (check_forced_colours, CHROMIUM_ONLY)}

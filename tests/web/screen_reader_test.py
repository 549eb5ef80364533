#!/usr/bin/python3
"""The page heard through a real screen reader: Orca, in a D-Bus session and
an Xvfb display of the test's own, speaking through speech-dispatcher's
dummy module and logging every utterance; Firefox or Chromium showing the
site in a window, keys typed into it with xdotool as a user types them.
A whole session is typed (every item, a non-number, the end, Enter
again, then the text-size buttons), and what Orca said after each answer
is checked: every line of the screen that answer brought heard once, its
number with it; no rule of `*`, `_` or `=`; no English of the terminal's;
the end after the program's last line, the buttons' names and the size
chosen, and the field's name and way out once the focus is back on it;
then, in browse mode, the terminal's rows, none "clickable", and the
last screen not read again in the bar.

    screen_reader_test.py --site SITE --browser firefox|chromium

Skips (77), saying why, where Orca, D-Bus, Xvfb or xdotool is missing, or
where the user runs an Orca already (Orca runs once a user)."""
import argparse
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from expected_screens import (banner, every_screen_steps, menu, not_a_number_hint,  # noqa: E402
                              quit_text, start_question)

from browsers import Display, chromium_flags, serve  # noqa: E402
from firefox import write_preferences  # noqa: E402

# Orca's log of what it says: SPEECH OUTPUT: '…' and the voice's settings.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")
# How long the first screen may take to be heard (the browser starting,
# Orca finding it), and each answer's screen.
FIRST_SECONDS = 60
ANSWER_SECONDS = 15
# Quiet for this long after the last line wanted: anything said twice has
# been said by then.
QUIET_SECONDS = 1.5
# What Orca says of the keys typed, which is no part of the page's speech.
KEYS_ECHOED = re.compile(r"(?:[0-9a-z]|return|escape|tab|space)", re.I)
# The terminal's own strings (xterm.js's, in English), never to be heard.
TERMINAL_ENGLISH = ("Terminal input", "Too much output")
RULE = re.compile(r"[*_=]{3,}")
# The page's own words: its bar's status at the end, the field, the buttons.
ENDED = "プログラムは終了しました。Enter キーかボタンで、もう一度始めます。"
FIELD = "答えの入力欄"
WAY_OUT = "Esc キーのあと Tab キーで、入力欄の外へ移ります。"
BUTTONS = ("文字を小さく", "文字を大きく")
# What Orca says of itself as it starts, before it knows any window (what
# it says of the browser's, as it opens, varies with the moment).
ORCA_STARTED = "Screen reader on."
LARGER_CHOSEN = "文字の大きさ 1.25 倍"
# Browse mode: the lines moved through at once from the page's top (its
# heading, the terminal's rows, the field, the bar), and how long they may
# take to reach its end.
BROWSED_AT_ONCE = 4
BROWSE_SECONDS = 90
MENU_HEADING = "＜下の項目から番号を選んでください。＞"


def bare(text):
    """`text` as compared: without blanks and rule characters, which a
    screen and its speech break and join differently."""
    return re.sub(r"[\s\u3000*_=]", "", text)


def lines_heard(screen):
    """The lines of `screen` a listener must hear, bare."""
    return [line for line in (bare(row) for row in screen.split("\n")) if line]


def the_session():
    """What is typed, a line at a time, and the screen each brings: every
    item, a non-number at the menu, the end."""
    steps = every_screen_steps()
    first_menu = steps.index(("1", menu))
    steps.insert(first_menu + 1, ("xyz", not_a_number_hint + menu))
    return steps


class Listener:
    """Orca, in a D-Bus session and a display of its own, and what it said."""

    def __init__(self, home):
        self.home = home
        self.processes = []
        self.display = Display()
        self.environment = dict(os.environ, DISPLAY=self.display.name, HOME=home,
                                XDG_CONFIG_HOME=os.path.join(home, "config"),
                                XDG_RUNTIME_DIR=os.path.join(home, "run"),
                                XDG_CACHE_HOME=os.path.join(home, "cache"),
                                MOZ_CRASHREPORTER_DISABLE="1",
                                # Chromium shows its pages to a screen reader only if told.
                                ACCESSIBILITY_ENABLED="1")
        for folder in ("config/speech-dispatcher", "run", "cache"):
            os.makedirs(os.path.join(home, folder), mode=0o700, exist_ok=True)
        # Speech to nowhere: there is no sound here, and espeak's output
        # would wait for a sound server.
        with open(os.path.join(home, "config/speech-dispatcher/speechd.conf"), "w") as conf:
            conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n')
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        with bus.stdout:
            self.environment["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if os.path.exists(launcher):
            self.start([launcher, "--launch-immediately"])
        # Orca's log, to a terminal: Python writes a file there a line at a
        # time, where a plain file would keep the last lines back for long.
        self.log, terminal = pty.openpty()
        tty.setraw(terminal)
        self.logged = []
        threading.Thread(target=self.read_log, daemon=True).start()
        self.start(["orca", f"--debug-file={os.ttyname(terminal)}"])
        self.terminal = terminal
        self.seen = 0

    def read_log(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.log, 65536)
            except OSError:
                return
            if not chunk:
                return
            *lines, pending = (pending + chunk).split(b"\n")
            self.logged += [line.decode("utf-8", "replace") for line in lines]

    def start(self, command, **keywords):
        process = subprocess.Popen(command, env=self.environment, stdin=subprocess.DEVNULL,
                                   stdout=keywords.pop("stdout", subprocess.DEVNULL),
                                   stderr=subprocess.DEVNULL, start_new_session=True, **keywords)
        self.processes.append(process)
        return process

    def said(self):
        """Every utterance so far, but the keys' echo."""
        found = [UTTERANCE.search(line) for line in list(self.logged)]
        return [match[1].strip() for match in found
                if match and not KEYS_ECHOED.fullmatch(match[1].strip())]

    def heard_after(self, wanted, seconds):
        """What was said since the last call, once every one of `wanted`
        (bare) has been said and nothing more for a moment, or `seconds`
        have passed."""
        deadline = time.monotonic() + seconds
        last, quiet_since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = self.said()[self.seen:]
            if now != last:
                last, quiet_since = now, time.monotonic()
            spoken = bare(" ".join(now))
            if all(line in spoken for line in wanted) and \
                    time.monotonic() - quiet_since >= QUIET_SECONDS:
                break
            time.sleep(0.2)
        self.seen += len(last or [])
        return last or []

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "120", *names], env=self.environment,
                       check=True)

    def type_line(self, line):
        subprocess.run(["xdotool", "type", "--delay", "120", line], env=self.environment,
                       check=True)
        self.keys("Return")

    def close(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, 15)
            except ProcessLookupError:
                pass
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, 9)
                process.wait()
        self.display.close()
        for descriptor in (self.terminal, self.log):
            os.close(descriptor)


def open_page(listener, engine, url, profile):
    """The browser's window, alone on the display, showing `url`: opened
    blank, and the page asked for from its address bar once Orca has said
    something of the browser, as a user opens a page (a page that spoke before Orca knew
    its browser would go unheard, by no fault of its own)."""
    if engine == "firefox":
        os.makedirs(profile)
        write_preferences(profile)
        command = [os.environ.get("FIREFOX", "firefox-esr"), "--no-remote", "--profile", profile,
                   "--new-instance", "about:blank"]
    else:
        command = [os.environ.get("CHROMIUM", "chromium"), *chromium_flags(),
                   "--force-renderer-accessibility", f"--user-data-dir={profile}",
                   "--window-position=0,0", "--window-size=1280,1000", "about:blank"]
    listener.start(command)
    deadline = time.monotonic() + FIRST_SECONDS
    while time.monotonic() < deadline and not set(listener.said()) - {ORCA_STARTED}:
        time.sleep(0.2)
    heard = listener.heard_after([], FIRST_SECONDS)
    if not set(heard) - {ORCA_STARTED}:
        return [f"nothing of the browser's heard; heard {heard}"]
    listener.keys("ctrl+l")
    listener.type_line(url)
    return []


def step_failures(heard, screen, what):
    """Where what was `heard` after `what` misses a line of `screen`, says
    one twice, or says what no listener should hear."""
    failures = []
    spoken = bare(" ".join(heard))
    for line in lines_heard(screen):
        times = spoken.count(line)
        if times != 1:
            failures.append(f"{what}: {line!r} heard {times} times; heard {heard}")
    for utterance in heard:
        if RULE.search(utterance) or any(english in utterance for english in TERMINAL_ENGLISH):
            failures.append(f"{what}: heard {utterance!r}")
    return failures


def browse_failures(listener):
    """The menu answered; then out of the field, in browse mode, the page
    read from its top to its end a line at a time: the terminal's rows,
    none called clickable, and the screen the page told (the menu) not
    read again in the bar after them."""
    listener.type_line("1")
    listener.heard_after(lines_heard(menu), ANSWER_SECONDS)
    listener.keys("Escape", "Tab")
    listener.heard_after([bare(BUTTONS[0])], ANSWER_SECONDS)
    listener.keys("ctrl+Home")
    listener.heard_after([], ANSWER_SECONDS)
    # A few lines at a time, up to the page's last (Orca goes on from the
    # top again after it).
    heard = []
    deadline = time.monotonic() + BROWSE_SECONDS
    while bare(BUTTONS[1]) not in bare(" ".join(heard)) and time.monotonic() < deadline:
        listener.keys(*["Down"] * BROWSED_AT_ONCE)
        heard += listener.heard_after([], ANSWER_SECONDS)
    failures = []
    if any("clickable" in utterance for utterance in heard):
        failures.append(f"browse mode: the rows are called clickable; heard {heard}")
    # The bar after the rows: the page's own region there holds nothing
    # told. (Chromium's Orca was seen to read the rows again from the field
    # now and then, as xterm.js redraws them.)
    bar = [at for at, utterance in enumerate(heard) if "statusbar" in utterance]
    if not bar or bare(MENU_HEADING) in bare(" ".join(heard[bar[-1]:])):
        failures.append(f"browse mode: the bar not reached, or the menu heard again in it; "
                        f"heard {heard}")
    elif bare(MENU_HEADING) not in bare(" ".join(heard[:bar[-1]])):
        failures.append(f"browse mode: the menu's rows not heard; heard {heard}")
    return failures


def missing(tools):
    return [tool for tool in tools if not shutil.which(tool)]


class ScreenReaderCase(harness.TestCase):
    def test_session_heard(self):
        engine = harness.options.browser
        browser_command = os.environ.get("FIREFOX" if engine == "firefox" else "CHROMIUM",
                                         "firefox-esr" if engine == "firefox" else "chromium")
        absent = missing(["orca", "dbus-daemon", "pgrep", os.environ.get("XVFB", "Xvfb"),
                          "xdotool", browser_command])
        if absent:
            self.skipTest(f"no {', '.join(absent)} here: the screen reader cannot run")
        # Orca runs once a user (CTest runs these cases one at a time): one
        # running is a user's own, never to be stopped for a test.
        if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                          stdout=subprocess.DEVNULL).returncode == 0:
            self.skipTest("an Orca of this user is running, and Orca runs once a user")
        home = tempfile.mkdtemp(prefix="mirokante-screen-reader-")
        listener = Listener(home)
        try:
            with serve(harness.options.site) as site:
                self.assert_no_failures(self.session_failures(listener, engine, site, home),
                                        f"heard through Orca in {engine}")
        finally:
            listener.close()
            shutil.rmtree(home, ignore_errors=True)

    def session_failures(self, listener, engine, site, home):
        failures = open_page(listener, engine, site.url(), os.path.join(home, "profile"))
        if failures:
            return failures
        start = banner + start_question
        heard = listener.heard_after(lines_heard(start), FIRST_SECONDS)
        failures = step_failures(heard, start, "the first screen")
        if failures:
            return failures  # nothing typed would reach the program
        steps = the_session()[1:]
        for typed, screen in steps:
            listener.type_line(typed)
            end = screen == quit_text
            heard = listener.heard_after(lines_heard(screen) + ([bare(ENDED)] if end else []),
                                         ANSWER_SECONDS)
            failures += step_failures(heard, screen, f"after {typed!r}")
            if end:
                spoken = bare(" ".join(heard))
                if not 0 <= spoken.find(bare(quit_text)) < spoken.find(bare(ENDED)):
                    failures.append(f"the end: {ENDED!r} not heard after the program's last "
                                    f"line; heard {heard}")
        listener.keys("Return")
        heard = listener.heard_after(lines_heard(start), ANSWER_SECONDS)
        failures += step_failures(heard, start, "Enter at the end")
        # Out of the field, to the buttons, and the text made larger.
        listener.keys("Escape", "Tab")
        heard = listener.heard_after([bare(BUTTONS[0])], ANSWER_SECONDS)
        listener.keys("Tab")
        heard += listener.heard_after([bare(BUTTONS[1])], ANSWER_SECONDS)
        listener.keys("Return")
        heard += listener.heard_after([bare(LARGER_CHOSEN)], ANSWER_SECONDS)
        spoken = bare(" ".join(heard))
        failures += [f"the size buttons: {line!r} not heard; heard {heard}"
                     for line in (*BUTTONS, LARGER_CHOSEN) if bare(line) not in spoken]
        # Back to the field, which says what it is and the way out. (As the
        # page loads, Orca says the field or not, as its own work allows.)
        listener.keys("shift+Tab", "shift+Tab")
        heard = listener.heard_after([bare(FIELD), bare(WAY_OUT)], ANSWER_SECONDS)
        failures += [f"the field: {line!r} not heard; heard {heard}"
                     for line in (FIELD, WAY_OUT) if bare(line) not in bare(" ".join(heard))]
        return failures + browse_failures(listener)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--browser", choices=("firefox", "chromium"), required=True)
    return harness.run_tests(parser)


if __name__ == "__main__":
    sys.exit(main())

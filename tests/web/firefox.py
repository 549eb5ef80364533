"""Firefox (Debian's firefox-esr, headless or windowed) driven through
WebDriver BiDi, which Firefox speaks itself, over a WebSocket (Debian's
python3-websocket):
a driver with the few calls of selenium's that the case modules make, so
that every case runs in it unchanged. There is no geckodriver in Debian."""
import base64
import itertools
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

# How long Firefox may take to start, and one command to answer.
START_SECONDS = 60
COMMAND_SECONDS = 60
# Firefox's profile: no first-run pages, no updates, nothing fetched from
# elsewhere (Firefox's remote agent sets its own recommended settings on
# top of these).
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
}
# selenium's keys that stay down until pressed again, or until the end of
# send_keys: Shift, Control, Alt and Meta; and the one that lets them all go.
MODIFIERS = {"\ue008", "\ue009", "\ue00a", "\ue03d"}
RELEASE_ALL = "\ue000"


class BidiError(Exception):
    def __init__(self, error, message):
        super().__init__(f"{error}: {message}")
        self.msg = message


class Element:
    """A node of the page, as the driver's find_element gives it."""

    def __init__(self, driver, shared_id):
        self.driver, self.shared_id = driver, shared_id

    def send_keys(self, *keys):
        # The focus given only where the element lacks it, and without the
        # scroll to it that Firefox may make later, after what the keys
        # made the page show: a user who types moves nothing but the keys.
        self.driver.call("(element) => document.activeElement === element"
                         " || element.focus({preventScroll: true})", [self])
        self.driver.type_keys("".join(keys))

    def click(self):
        """A mouse's press and release at the element's centre."""
        self.driver.perform([{"type": "pointer", "id": "mouse",
                              "parameters": {"pointerType": "mouse"}, "actions": [
                                  {"type": "pointerMove", "x": 0, "y": 0,
                                   "origin": {"type": "element", "element": self.as_argument()}},
                                  {"type": "pointerDown", "button": 0},
                                  {"type": "pointerUp", "button": 0}]}])

    def as_argument(self):
        return {"sharedId": self.shared_id}


def as_local_value(value):
    """A Python value as BiDi's LocalValue, for a script's arguments."""
    if isinstance(value, Element):
        return value.as_argument()
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [as_local_value(item) for item in value]}
    if isinstance(value, dict):
        return {"type": "object",
                "value": [[str(key), as_local_value(item)] for key, item in value.items()]}
    raise TypeError(f"no BiDi value for {value!r}")


def from_remote_value(driver, value):
    """BiDi's RemoteValue as the Python value selenium would return."""
    kind = value["type"]
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        number = value["value"]
        if isinstance(number, str):  # NaN, -0, Infinity
            return float(number.replace("-0", "-0.0"))
        return int(number) if isinstance(number, float) and number.is_integer() else number
    if kind in ("string", "boolean"):
        return value["value"]
    if kind in ("array", "set", "nodelist", "htmlcollection"):
        return [from_remote_value(driver, item) for item in value.get("value", [])]
    if kind in ("object", "map"):
        return {key if isinstance(key, str) else from_remote_value(driver, key):
                from_remote_value(driver, item) for key, item in value.get("value", [])}
    if kind == "node":
        return Element(driver, value["sharedId"])
    return value.get("value")


def write_preferences(profile, more=None):
    """PREFERENCES, and `more` of a case's own, into the profile folder
    `profile`."""
    with open(os.path.join(profile, "user.js"), "w") as preferences:
        for name, value in {**PREFERENCES, **(more or {})}.items():
            preferences.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")


class Firefox:
    """One Firefox with one tab, and what the cases ask of it: headless, or
    in the X display `display` (a window whose zoom keys a user presses),
    with `preferences` of its own as well as PREFERENCES."""

    def __init__(self, display=None, preferences=None):
        self.profile = tempfile.mkdtemp(prefix="mirokante-firefox-")
        self.windowed = display is not None
        write_preferences(self.profile, preferences)
        environment = dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1")
        if display:
            environment["DISPLAY"] = display
        self.process = subprocess.Popen(
            [os.environ.get("FIREFOX", "/usr/bin/firefox-esr"),
             *([] if display else ["--headless"]), "--no-remote",
             "--profile", self.profile, "--remote-debugging-port=0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=environment)
        self.socket = None
        self.ids = itertools.count(1)
        self.events = []
        try:
            self.socket = websocket.create_connection(self.listening() + "/session",
                                                      timeout=COMMAND_SECONDS,
                                                      suppress_origin=True)
            self.command("session.new", {"capabilities": {"alwaysMatch": {
                "acceptInsecureCerts": True, "unhandledPromptBehavior": {"default": "ignore"}}}})
            tree = self.command("browsingContext.getTree", {"maxDepth": 0})
            self.context = tree["contexts"][0]["context"]
            # The window focused, as a user's is: a button takes Enter only then.
            self.command("browsingContext.activate", {"context": self.context})
        except Exception:
            self.quit()
            raise

    def listening(self):
        """The WebSocket address that Firefox says it listens on."""
        found = {}

        def read():
            for line in self.process.stderr:
                match = re.search(rb"WebDriver BiDi listening on (ws://\S+)", line)
                if match and "url" not in found:
                    found["url"] = match.group(1).decode()
            # The rest is Firefox's chatter, read so that it never blocks.
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        deadline = time.monotonic() + START_SECONDS
        while "url" not in found and time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"Firefox ended with status {self.process.returncode}")
            time.sleep(0.05)
        if "url" not in found:
            raise RuntimeError(f"Firefox did not listen within {START_SECONDS} s")
        return found["url"]

    def command(self, method, params):
        number = next(self.ids)
        self.socket.send(json.dumps({"id": number, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") != number:
                if message.get("type") == "event":
                    self.events.append(message)
                continue
            if message.get("type") == "error":
                raise BidiError(message.get("error"), message.get("message"))
            return message["result"]

    # --- selenium's calls, as the cases make them.

    def get(self, url):
        self.command("browsingContext.navigate",
                     {"context": self.context, "url": url, "wait": "complete"})

    def call(self, function, arguments=(), await_promise=False):
        result = self.command("script.callFunction", {
            "functionDeclaration": function, "awaitPromise": await_promise,
            "target": {"context": self.context},
            "arguments": [as_local_value(argument) for argument in arguments],
            "serializationOptions": {"maxObjectDepth": 10, "maxDomDepth": 0},
            "userActivation": True})
        if result["type"] == "exception":
            details = result["exceptionDetails"]
            raise BidiError("javascript error", details.get("text", str(details)))
        return from_remote_value(self, result["result"])

    def execute_script(self, script, *arguments):
        return self.call(f"function() {{\n{script}\n}}", arguments)

    def execute_async_script(self, script, *arguments):
        # The script's last argument is the function that gives its result.
        return self.call(
            "function() { const given = [...arguments]; return new Promise((done) => {"
            f" (function() {{\n{script}\n}}).apply(this, [...given, done]); }}); }}",
            arguments, await_promise=True)

    def find_element(self, by, selector):
        if by == "id":
            by, selector = "css selector", "#" + selector
        if by != "css selector":
            raise ValueError(f"only CSS selectors and ids here, not {by}")
        nodes = self.command("browsingContext.locateNodes", {
            "context": self.context, "locator": {"type": "css", "value": selector},
            "maxNodeCount": 1})["nodes"]
        if not nodes:
            raise BidiError("no such element", selector)
        return Element(self, nodes[0]["sharedId"])

    def type_keys(self, keys):
        """Keys as selenium's send_keys types them: each pressed and let go,
        but a modifier, which stays down until pressed again or the end."""
        actions, held = [], []
        for key in keys:
            if key == RELEASE_ALL:
                actions += [{"type": "keyUp", "value": down} for down in reversed(held)]
                held = []
            elif key in MODIFIERS:
                if key in held:
                    held.remove(key)
                    actions.append({"type": "keyUp", "value": key})
                else:
                    held.append(key)
                    actions.append({"type": "keyDown", "value": key})
            else:
                actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        actions += [{"type": "keyUp", "value": down} for down in reversed(held)]
        self.perform([{"type": "key", "id": "keyboard", "actions": actions}])

    def perform(self, sources):
        self.command("input.performActions", {"context": self.context, "actions": sources})

    def execute(self, command, params=None):
        """What selenium's ActionChains sends its driver."""
        if command == "actions":
            self.perform(params["actions"])
        elif command == "clearActionState":
            self.command("input.releaseActions", {"context": self.context})
        else:
            raise NotImplementedError(command)
        return {"value": None}

    def get_screenshot_as_base64(self):
        return self.command("browsingContext.captureScreenshot",
                            {"context": self.context, "origin": "viewport"})["data"]

    def get_screenshot_as_png(self):
        return base64.b64decode(self.get_screenshot_as_base64())

    def set_viewport(self, width, height, pixel_ratio=1):
        """The page `width` x `height` CSS px, at `pixel_ratio` device pixels
        to a CSS pixel, as Firefox's responsive design mode makes it."""
        self.command("browsingContext.setViewport", {
            "context": self.context, "viewport": {"width": width, "height": height},
            "devicePixelRatio": pixel_ratio})

    def client_window(self):
        return self.command("browser.getClientWindows", {})["clientWindows"][0]

    def set_window_size(self, width, height):
        """The window's, where it has one (its screen pixels); else the
        page's, as set_viewport sets it."""
        if not self.windowed:
            self.set_viewport(width, height)
            return
        self.command("browser.setClientWindowState", {
            "clientWindow": self.client_window()["clientWindow"], "state": "normal",
            "width": width, "height": height})

    def get_window_size(self):
        if self.windowed:
            window = self.client_window()
            return {"width": window["width"], "height": window["height"]}
        width, height = self.execute_script("return [window.outerWidth, window.outerHeight]")
        return {"width": width, "height": height}

    def quit(self):
        try:
            if self.socket:
                try:
                    self.command("session.end", {})
                except Exception:  # the browser may be gone already
                    pass
                self.socket.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.process.stderr.close()
            shutil.rmtree(self.profile, ignore_errors=True)

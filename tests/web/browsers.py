"""What the page's tests drive: a local server for the site, and a browser,
Debian's Chromium (headless, or in an Xvfb display of its own, through
chromedriver) or WebKit (WebKitGTK's MiniBrowser through WebKitWebDriver,
in an Xvfb display of its own), both through Debian's python3-selenium, or Firefox (headless, through WebDriver
BiDi: firefox.py); and windows of a given size in each."""
import gzip
import http.server
import os
import pathlib
import re
import subprocess
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Long enough that a page on two busy cores is still loading when it is
# looked at (3 s was not), short of the settling time that follows.
LOADING_SECONDS = 6
# How long a stalled file keeps a page waiting before it fails.
STALLED_SECONDS = 26
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
# What a host must serve for the site, whatever this Python's tables say.
TYPES = {".wasm": "application/wasm", ".mjs": "text/javascript", ".js": "text/javascript",
         ".webmanifest": "application/manifest+json"}


def plain_name(name):
    """A file's name without the hash of its content: page.0123456789ab.js
    is page.js."""
    return re.sub(r"\.[0-9a-f]{12}(\.[a-z]+)$", r"\1", name)


class QuietServer(http.server.ThreadingHTTPServer):
    """A server that says nothing of a browser closing its kept connections
    as it quits (Firefox resets them)."""

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Site:
    """The site served on 127.0.0.1 from `folder`, which may be changed
    while it is served. Files are named as before their content's hash:
    those in `slow` wait LOADING_SECONDS first, those in `missing` are not
    found, those in `mistyped` are sent as plain text and those in `broken`
    end in a syntax error. `gzipped`, every file is sent gzipped to a
    browser that takes it, as a real host sends it. Those in `stalled`
    wait STALLED_SECONDS and then are not found, for a page whose address
    holds "stalled" only."""

    def __init__(self, folder, slow=(), missing=(), gzipped=False, mistyped=(), broken=(),
                 stalled=()):
        self.folder, self.slow, self.missing, self.gzipped = folder, slow, missing, gzipped
        self.mistyped, self.broken, self.stalled = mistyped, broken, stalled
        # Every path asked for that was not found, in order.
        self.not_found = []
        self.stopped = False
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)
            # Connections kept open, as any real host keeps them, rather than
            # one a file, which a browser's six at a time would queue.
            protocol_version = "HTTP/1.1"
            # And each reply sent as it is written, as hosts send theirs
            # (TCP_NODELAY): else a reply's body waits for the browser to
            # acknowledge its headers, which it delays up to 40 ms.
            disable_nagle_algorithm = True

            def __init__(self, *arguments, **keywords):
                super().__init__(*arguments, directory=site.folder, **keywords)

            def log_message(self, *arguments):
                pass

            def send_error(self, code, *arguments, **keywords):
                if code == 404:
                    site.not_found.append(self.path)
                super().send_error(code, *arguments, **keywords)

            def do_GET(self):
                # The folder as it is now, on a connection kept open since.
                self.directory = site.folder
                # Always the file itself: a site changed within the second
                # of its last change would be "not modified" by its time.
                del self.headers["If-Modified-Since"]
                name = plain_name(self.path.split("?")[0].rsplit("/", 1)[-1])
                if name in site.stalled and "stalled" in self.headers.get("Referer", ""):
                    time.sleep(STALLED_SECONDS)
                    self.send_error(404)
                    return
                if name in site.missing:
                    self.send_error(404)
                    return
                if name in site.slow:
                    time.sleep(LOADING_SECONDS)
                gzipped = site.gzipped and "gzip" in self.headers.get("Accept-Encoding", "")
                if gzipped or name in site.mistyped or name in site.broken:
                    self.send_changed(name, gzipped)
                else:
                    super().do_GET()

            def send_changed(self, name, gzipped):
                path = pathlib.Path(self.translate_path(self.path))
                if path.is_dir():
                    path = path / "index.html"
                if not path.is_file():
                    self.send_error(404)
                    return
                body = path.read_bytes() + (b"\n}(;\n" if name in site.broken else b"")
                kind = "text/plain" if name in site.mistyped else self.guess_type(str(path))
                if gzipped:
                    body = gzip.compress(body, 9)
                self.send_response(200)
                self.send_header("Content-Type", kind)
                if gzipped:
                    self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = QuietServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path="index.html"):
        return f"http://127.0.0.1:{self.port}/{path}"

    def stop(self):
        """Gone: the port refuses every connection from now on. Once is
        enough: a case that takes the server away goes on within its
        `with`."""
        if not self.stopped:
            self.stopped = True
            self.server.shutdown()
            self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *raised):
        self.stop()


def serve(folder, slow=(), missing=(), mistyped=(), broken=(), stalled=()):
    return Site(folder, slow, missing, mistyped=mistyped, broken=broken, stalled=stalled)


# How long a script that waits for the page (its worker's update, say) may
# take before the driver gives up: a busy machine's, not a quiet one's.
SCRIPT_SECONDS = 120


def with_script_time(driver):
    driver.set_script_timeout(SCRIPT_SECONDS)
    return driver


def chromium_flags():
    """What every Chromium of the tests runs with."""
    # No GPU here: WebGL, which draws the terminal's cells on their grid,
    # comes from Chromium's software renderer.
    flags = ["--disable-gpu", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium does not start as root without it
    return flags


def chromium(*flags, windowed=False):
    """Headless, or `windowed`: a window of its own in an Xvfb display,
    which takes keys as a user presses them (browser zoom)."""
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("CHROMIUM", "/usr/bin/chromium")
    for flag in (*chromium_flags(), *flags):
        options.add_argument(flag)
    options.add_argument("--window-position=0,0" if windowed else "--headless")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})

    def start(_):
        return webdriver.Chrome(
            service=Service(os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")),
            options=options)
    driver = in_own_display(start) if windowed else start(None)
    driver.windowed = windowed
    return with_script_time(driver)


def in_own_display(start):
    """The browser that start(display) starts in an Xvfb display of its
    own (`display` its name), which closes as the driver quits, or at once
    where the browser does not start."""
    display = Display()
    os.environ["DISPLAY"] = display.name
    try:
        driver = start(display.name)
    except BaseException:
        display.close()
        raise
    closing_with(driver, display)
    return driver


def closing_with(driver, display):
    """The display closes when the driver quits."""
    quit_driver = driver.quit

    def quit_both():
        quit_driver()
        display.close()
    driver.quit = quit_both


class Display:
    """An Xvfb display of its own, its number chosen by Xvfb itself, so that
    tests side by side never share one."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            [os.environ.get("XVFB", "Xvfb"), "-displayfd", str(write), "-screen", "0",
             "1920x1200x24", "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as number:
            self.name = ":" + number.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait()


def webkit():
    from selenium.webdriver.webkitgtk.options import Options
    options = Options()
    options.binary_location = os.environ.get("MINIBROWSER", MINIBROWSER)
    options.add_argument("--automation")
    return with_script_time(in_own_display(lambda _: webdriver.WebKitGTK(
        executable_path=os.environ.get("WEBKITWEBDRIVER", "/usr/bin/WebKitWebDriver"),
        options=options)))


# The engines that the cases run in, and those that only Chromium's own
# protocol can drive.
EVERY_ENGINE = ("chromium", "webkit", "firefox")
CHROMIUM_ONLY = ("chromium",)
# Those whose window has the focus, as a user's has: a headless Firefox's
# never has, and its buttons then take no Enter or Space.
FOCUSED_WINDOWS = ("chromium", "webkit")


def firefox(windowed=False, preferences=None):
    """Headless, or `windowed`: a window of its own in an Xvfb display;
    with `preferences` of a case's own."""
    from firefox import Firefox
    if not windowed:
        return Firefox(preferences=preferences)
    return in_own_display(lambda display: Firefox(display, preferences))


def browser(engine="chromium", windowed=False, firefox_preferences=None):
    """The engine's browser; `windowed`, one whose window takes keys as a
    user presses them (WebKit's always does); Firefox with
    `firefox_preferences` of its own."""
    if engine == "webkit":
        return webkit()
    if engine == "firefox":
        return firefox(windowed, firefox_preferences)
    return chromium(windowed=windowed)


def is_chromium(driver):
    return isinstance(driver, webdriver.Chrome)


def is_firefox(driver):
    return type(driver).__name__ == "Firefox" and hasattr(driver, "set_viewport")


def emulate(driver, width, height, phone, pixel_ratio=3):
    """A window whose page is `width` x `height` CSS pixels. Chromium makes
    it a phone's where asked (touch, `pixel_ratio` device pixels to a CSS
    pixel, the layout at the device's width); WebKitGTK has no phones, so
    there it is a desktop window whose page is that size."""
    if is_chromium(driver) and not getattr(driver, "windowed", False):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": pixel_ratio if phone else 1,
            "mobile": phone})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone})
        return
    if is_firefox(driver) and not driver.windowed:
        # Firefox's viewport is the page's, at the phone's pixel ratio (it
        # has no touch to emulate through BiDi).
        driver.set_viewport(width, height, pixel_ratio if phone else 1)
        return
    # A real window (WebKit's, or a windowed Chromium's or Firefox's, whose
    # zoom the emulation would hide): its frame and toolbar take some of its size,
    # so it is grown by what the page lacks. MiniBrowser's window is never narrower than its
    # toolbar (447 px), so an upright phone's page is that wide there.
    driver.set_window_size(width, height)
    for _ in range(10):
        inner = driver.execute_script("return [window.innerWidth, window.innerHeight]")
        if inner == [width, height]:
            break
        size = driver.get_window_size()
        # A window that is still being resized reports no inner size yet:
        # asked again once it has one.
        if not all(isinstance(value, int) and value > 0 for value in inner):
            time.sleep(0.1)
            continue
        driver.set_window_size(max(width, size["width"] + width - inner[0]),
                               max(height, size["height"] + height - inner[1]))

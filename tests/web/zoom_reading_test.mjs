// Browser zoom as each engine lets the page read it, without a browser:
// Chromium's levels at load, a change of pixel ratio, Firefox's density
// kept, WebKit's window widths.
//   node --test tests/web/zoom_reading_test.mjs
import assert from "node:assert/strict";
import test from "node:test";

import {
  firefoxZoomAtLoad, isDesktopFirefox, webkitZoom, zoomAfter, zoomAtLoad,
} from "../../web/zoom_reading.js";

const CHROMIUM = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) " +
  "Chrome/131.0.0.0 Safari/537.36";
const SAFARI = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_6) AppleWebKit/605.1.15 (KHTML, like " +
  "Gecko) Version/18.0 Safari/605.1.15";
const FIREFOX = "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";
test("a page loaded zoomed in Chromium is zoomed only at one of its levels and densities", () => {
  for (const [what, window, zoom] of [
    ["150 %", { outerWidth: 1280, innerWidth: 853, devicePixelRatio: 1.5 }, 1.5],
    ["200 % on a 2x screen", { outerWidth: 1280, innerWidth: 640, devicePixelRatio: 4 }, 2],
    ["67 %", { outerWidth: 1280, innerWidth: 1920, devicePixelRatio: 2 / 3 }, 2 / 3],
    ["100 %", { outerWidth: 1280, innerWidth: 1280, devicePixelRatio: 1 }, 1],
    ["a side panel", { outerWidth: 1280, innerWidth: 914, devicePixelRatio: 1 }, 1],
    ["a panel as wide as a level", { outerWidth: 1280, innerWidth: 1024, devicePixelRatio: 1 }, 1],
    ["window borders", { outerWidth: 1296, innerWidth: 1280, devicePixelRatio: 1 }, 1],
  ]) {
    assert.equal(zoomAtLoad({ userAgent: CHROMIUM, ...window }), zoom, what);
  }
  for (const userAgent of [SAFARI, FIREFOX]) {
    const zoomed = { outerWidth: 1280, innerWidth: 853, devicePixelRatio: 1.5 };
    assert.equal(zoomAtLoad({ userAgent, ...zoomed }), 1, userAgent);
  }
});

test("a page loaded zoomed in Firefox is zoomed by its pixel ratio over the density kept", () => {
  const screenAt = (ratio) => ({ width: 1920 / ratio, height: 1200 / ratio });
  const kept = (density) => ({ screen: [1920, 1200], density });
  for (const [what, ratio, known, zoom, density] of [
    ["first visit", 1, null, 1, 1],
    ["first visit on a 1.5x screen", 1.5, null, 1, 1.5],
    ["first visit at a zoom kept from before (read as the screen's)", 60 / 46, null, 1, 60 / 46],
    ["unzoomed", 1, kept(1), 1, 1],
    ["at 133 % (Firefox's 60 / 46)", 60 / 46, kept(1), 60 / 46, 1],
    ["at 150 %, a density of screens", 1.5, kept(1), 1.5, 1],
    ["at 300 %", 3, kept(1), 3, 1],
    ["at 67 %", 60 / 90, kept(1), 60 / 90, 1],
    ["on a 1.5x screen at 200 %", 3, kept(1.5), 2, 1.5],
    ["on a 1.5x screen unzoomed", 1.5, kept(1.5), 1, 1.5],
    ["on another screen", 1.5, { screen: [2560, 1440], density: 1 }, 1, 1.5],
    ["not a density kept by this page", 1.5, { screen: "1920x1200", density: 1 }, 1, 1.5],
    ["no density in what was kept", 1.5, { screen: [1920, 1200], density: "1" }, 1, 1.5],
    ["a density of 0 kept", 1.5, kept(0), 1, 1.5],
  ]) {
    const read = firefoxZoomAtLoad({ devicePixelRatio: ratio, screen: screenAt(ratio), known });
    assert.ok(Math.abs(read.zoom - zoom) < 1e-9, `${what}: zoom ${read.zoom}, not ${zoom}`);
    assert.deepEqual(read.known, { screen: [1920, 1200], density }, what);
  }
  assert.ok(isDesktopFirefox(FIREFOX));
  for (const userAgent of [CHROMIUM, SAFARI,
    "Mozilla/5.0 (Android 14; Mobile; rv:128.0) Gecko/128.0 Firefox/128.0"]) {
    assert.ok(!isDesktopFirefox(userAgent), userAgent);
  }
});

test("a change of pixel ratio is zoom where the device width stays, not a move of screens", () => {
  for (const [what, before, now, zoom] of [
    ["zoomed to 200 %", { ratio: 1, width: 1280 }, { ratio: 2, width: 640 }, 2],
    ["zoomed back from 150 %", { ratio: 1.5, width: 853 }, { ratio: 1, width: 1280 }, 1 / 1.5],
    ["moved to a 2x screen", { ratio: 1, width: 1280 }, { ratio: 2, width: 1280 }, 1],
    ["moved to a 1x screen", { ratio: 2, width: 1280 }, { ratio: 1, width: 1270 }, 1],
    ["resized", { ratio: 1, width: 1280 }, { ratio: 1, width: 900 }, 1],
  ]) {
    assert.equal(zoomAfter(1, before, now), zoom, what);
  }
});

test("WebKit's zoom is the outer width over the layout width, in WebKit alone", () => {
  assert.equal(webkitZoom({ userAgent: SAFARI, outerWidth: 1280, clientWidth: 640 }), 2);
  assert.equal(webkitZoom({ userAgent: SAFARI, outerWidth: 1280, clientWidth: 1270 }), 1);
  assert.equal(webkitZoom({ userAgent: CHROMIUM, outerWidth: 1280, clientWidth: 640 }), 1);
  assert.equal(webkitZoom({ userAgent: SAFARI, outerWidth: 0, clientWidth: 0 }), 1);
});

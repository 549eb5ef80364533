// Browser zoom as each engine lets a page read it: Chromium's at load by
// its levels, a change of pixel ratio, Firefox's by the screen's density it
// last showed the page (kept in storage), WebKit's by its window's widths.
// createZoomReading() gives a function that reads it now; and how much a
// text-only zoom enlarges the text (createTextZoomReading).
// Chromium's zoom levels, and the pixel densities of screens.
const ZOOM_LEVELS = [0.25, 1 / 3, 0.5, 2 / 3, 0.75, 0.8, 0.9, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5];
const SCREEN_DENSITIES = [1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.625, 2.75, 3, 3.5, 4];
const near = (value, to) => Math.abs(value / to - 1) < 0.03;

// The zoom a page was loaded at in Chromium (the site's remembered zoom, or
// the browser's default): its window's outer width counts screen pixels,
// its inner width CSS pixels. That ratio is taken for zoom only where it
// is one of the browser's levels and the pixel ratio is that level times a
// screen's density, which a side panel narrowing the page never makes.
export function zoomAtLoad({ userAgent, outerWidth, innerWidth, devicePixelRatio }) {
  if (!/Chrome|Chromium/.test(userAgent) || /Firefox/.test(userAgent)) {
    return 1;
  }
  const shown = outerWidth / innerWidth;
  const level = ZOOM_LEVELS.find((zoom) => near(shown, zoom));
  const density = (devicePixelRatio || 1) / (level || 1);
  return level && SCREEN_DENSITIES.some((screen) => near(density, screen)) ? level : 1;
}

// Browser zoom once devicePixelRatio has gone from `before` to `now` (each
// { ratio, width }: the pixel ratio and the window's CSS width): zoom where
// the window kept its size in device pixels (so its CSS size shrank or grew
// by as much); where its CSS size stayed, the window has moved to a screen
// of another pixel density, and the text keeps its CSS size.
export function zoomAfter(zoom, before, now) {
  if (now.ratio === before.ratio) {
    return zoom;
  }
  const sameDeviceWidth = Math.abs((now.width * now.ratio) / (before.width * before.ratio) - 1) < 0.05;
  return sameDeviceWidth ? (zoom * now.ratio) / before.ratio : zoom;
}

// Firefox's zoom shows only in devicePixelRatio, the screen's density times
// the zoom: its windows and its screen measure in zoomed CSS px, and a
// density alone cannot be told from a zoom (150 % on one screen is another's
// density). So the page keeps the density it last saw, with the size of
// its screen in device px (`known`: { screen: [width, height], density }),
// and a load on that screen is zoomed by its pixel ratio over that density;
// on another screen, or at the first visit, it is taken as unzoomed (what
// Firefox shows a site it has never zoomed). `screen`: window.screen's
// size in CSS px. The zoom, and what to keep.
export function firefoxZoomAtLoad({ devicePixelRatio, screen, known }) {
  const ratio = devicePixelRatio || 1;
  const here = deviceScreen(screen, ratio);
  const sameScreen = known && Array.isArray(known.screen) &&
    known.screen.every((side, index) => Math.abs(side / here[index] - 1) < 0.01);
  if (sameScreen && Number.isFinite(known.density) && known.density > 0) {
    return { zoom: ratio / known.density, known: { screen: here, density: known.density } };
  }
  return { zoom: 1, known: { screen: here, density: ratio } };
}

export function deviceScreen({ width, height }, ratio) {
  return [Math.round(width * ratio), Math.round(height * ratio)];
}

// Desktop Firefox, which keeps a zoom for each site (on Android it has
// none that the pixel ratio shows).
export const isDesktopFirefox = (userAgent) =>
  /Firefox/.test(userAgent) && !/Android|Mobile/.test(userAgent);

// WebKit's zoom (Safari's, WebKitGTK's) leaves devicePixelRatio as it is:
// there it shows as the window's outer width over its layout viewport's,
// which zoom shrinks and a pinch does not; a window's own borders are not
// zoom.
export function webkitZoom({ userAgent, outerWidth, clientWidth }) {
  const webkit = /AppleWebKit/.test(userAgent) &&
    !/Chrome|Chromium|CriOS|Edg|Firefox|FxiOS/.test(userAgent);
  const shown = outerWidth / clientWidth;
  return webkit && Number.isFinite(shown) && shown > 0 && Math.abs(shown - 1) > 0.02 ? shown : 1;
}

// The screen's density that Firefox last showed this page (firefoxZoomAtLoad).
const KNOWN_DENSITY = "mirokante.density";

function knownDensity() {
  try {
    return JSON.parse(localStorage.getItem(KNOWN_DENSITY));
  } catch {
    return null; // storage refused, or not a density kept by this page
  }
}

// `known` as JSON.
function keepDensity(known) {
  try {
    localStorage.setItem(KNOWN_DENSITY, known);
  } catch {
    // Storage refused: a zoom at the next load is not known.
  }
}

// Firefox's zoom at load, and the density kept from then on: the same
// while the zoom changes on this screen; a window moved to another screen
// keeps its zoom there, and that screen's density is kept.
function createFirefoxZoom() {
  const read = firefoxZoomAtLoad({ devicePixelRatio: window.devicePixelRatio,
    screen: window.screen, known: knownDensity() });
  let kept = JSON.stringify(read.known);
  keepDensity(kept);
  return {
    zoom: read.zoom,
    seen(zoom, ratio) {
      const known = JSON.stringify({ screen: deviceScreen(window.screen, ratio), density: ratio / zoom });
      if (known !== kept) {
        kept = known;
        keepDensity(known);
      }
    },
  };
}

// The browser's zoom as the page can read it: at load, then as
// devicePixelRatio shows it, and as WebKit's window shows it.
export function createZoomReading() {
  const { userAgent } = navigator;
  const firefox = isDesktopFirefox(userAgent) ? createFirefoxZoom() : null;
  let zoomed = firefox ? firefox.zoom : zoomAtLoad({ userAgent, outerWidth: window.outerWidth,
    innerWidth: window.innerWidth, devicePixelRatio: window.devicePixelRatio });
  let lastSeen = { ratio: window.devicePixelRatio || 1, width: window.innerWidth };
  return function browserZoom() {
    const now = { ratio: window.devicePixelRatio || 1, width: window.innerWidth };
    zoomed = zoomAfter(zoomed, lastSeen, now);
    lastSeen = now;
    firefox?.seen(zoomed, now.ratio);
    return zoomed * webkitZoom({ userAgent, outerWidth: window.outerWidth,
      clientWidth: document.documentElement.clientWidth });
  };
}

// How much a text-only zoom (Firefox's Zoom Text Only) enlarges the text:
// a font of 100 CSS px as the browser computes it, over 100.
export function createTextZoomReading() {
  const probe = document.createElement("span");
  probe.setAttribute("aria-hidden", "true");
  Object.assign(probe.style, { position: "absolute", visibility: "hidden", fontSize: "100px" });
  document.body.append(probe);
  return () => parseFloat(getComputedStyle(probe).fontSize) / 100 || 1;
}

// How large the terminal is drawn. The screens are laid out for a console of
// 80 columns and 25 rows: the font is the largest that fits both in the
// window, never below a legible 12 CSS px (where 80 columns of that are
// wider than the window, the terminal pans sideways in its holder: view.js
// says where), times the text size the user chose, and
// the rows are as many as then fit. Browser zoom enlarges the text: the
// fit is made for the window as it would measure unzoomed.
export const COLUMNS = 80;
const ROWS = 25;
const LEGIBLE = 12;
const FEWEST_ROWS = 3;
// xterm.js keeps room for its scroll bar beside the columns.
const SCROLL_BAR = 14;
export const TEXT_SIZES = [1, 1.25, 1.5, 2, 2.5, 3];
const REMEMBERED = "mirokante.textSize";

// A cell of the font at 100 px, as a canvas draws it: a first guess at the
// font size, before the terminal measures its cells.
function cellAt100(font) {
  const context = document.createElement("canvas").getContext("2d");
  context.font = `100px ${font}`;
  const metrics = context.measureText("W");
  const height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
  return { width: metrics.width / 100, height: (height || 120) / 100 };
}

function rememberedSize() {
  try {
    const index = TEXT_SIZES.indexOf(Number(localStorage.getItem(REMEMBERED)));
    return Math.max(0, index);
  } catch {
    return 0; // storage refused: the first size, not remembered
  }
}

function remember(index) {
  try {
    localStorage.setItem(REMEMBERED, String(TEXT_SIZES[index]));
  } catch {
    // Storage refused: the size holds for this visit only.
  }
}

// The bar below the terminal grows with the text size too (page.css).
function showBarAt(index) {
  document.documentElement.style.setProperty("--text-size", String(TEXT_SIZES[index]));
}

// The size to open the terminal at, before it can measure: `font` is its
// font family.
export function firstSize(holder, font) {
  showBarAt(rememberedSize());
  const guess = cellAt100(font);
  const holderSize = { width: holder.clientWidth, height: holder.clientHeight };
  const fontSize = guessedFont(holderSize.width, holderSize.height, guess);
  const cellHeight = measuredCellHeight(fontSize * guess.height, window.devicePixelRatio || 1);
  return { fontSize, rows: rowsThatFit(holderSize.height, cellHeight), guess };
}

// The font that a cell of `guess` (its size at 1 px) says fits 80 x 25 in
// `width` x `height`, in tenths of a pixel, never below the legible.
export function guessedFont(width, height, guess) {
  const across = (width - SCROLL_BAR) / COLUMNS / guess.width;
  const down = height / ROWS / guess.height;
  return Math.max(LEGIBLE, Math.floor(Math.min(across, down) * 10) / 10);
}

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

// The room to fit 80 x 25 in, as the window would measure unzoomed: the
// holder `width` wide and `holderHeight` high in a window `windowHeight`
// high, zoomed by `zoom`. The bar below the holder keeps its CSS size when
// zoomed, so that it takes more of the window: unzoomed it would take the
// same CSS pixels of a taller window.
export function unzoomedRoom({ width, holderHeight, windowHeight, zoom }) {
  const whole = holderHeight + (windowHeight - holderHeight) * (1 - 1 / zoom);
  return { width: width * zoom, height: whole * zoom };
}

// A cell's height as xterm.js will measure it where its line is `line` CSS
// px: its measuring element's height in whole CSS px, then in whole device
// px (so that the rows opened at are those the fit keeps, with nothing to
// lay out again).
export function measuredCellHeight(line, pixelRatio) {
  return Math.ceil(Math.round(line) * pixelRatio) / pixelRatio;
}

// The rows of cells `cellHeight` high that fit in `height`, at least a few.
export function rowsThatFit(height, cellHeight) {
  return Math.max(FEWEST_ROWS, Math.floor(height / cellHeight));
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
function createZoomReading() {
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

// The size of a cell of `terminal` as drawn (CSS px); cellAt, at `fontSize`.
function cellOf(terminal) {
  const screen = terminal.element.querySelector(".xterm-screen");
  return {
    width: parseFloat(screen.style.width) / terminal.cols,
    height: parseFloat(screen.style.height) / terminal.rows,
  };
}

function cellAt(terminal, fontSize) {
  if (terminal.options.fontSize !== fontSize) {
    terminal.options.fontSize = fontSize;
  }
  return cellOf(terminal);
}

// The largest font, from the guess down in half pixels, whose 80 x 25 cells
// fit `room`; or the legible one.
function fittingFont(terminal, room, guess) {
  let fontSize = guessedFont(room.width, room.height, guess);
  for (;;) {
    const measured = cellAt(terminal, fontSize);
    const fits = COLUMNS * measured.width + SCROLL_BAR <= room.width &&
      ROWS * measured.height <= room.height;
    if (fits || fontSize <= LEGIBLE) {
      return fontSize;
    }
    fontSize = Math.max(LEGIBLE, Math.round((fontSize - 0.5) * 10) / 10);
  }
}

// The holder's height with the bar at the first text size, where it is
// `measured` at the text size `textSize` chosen.
function heightAtFirstSize(holder, measured, textSize) {
  if (textSize === 0) {
    return measured;
  }
  showBarAt(0);
  const height = holder.offsetHeight;
  showBarAt(textSize);
  return height;
}

// The font fitted to the window as it would measure unzoomed: zoomed, the
// window measures less in CSS px (and the bar no less), and the text grows
// with the zoom. The holder as tall as it would be unzoomed, beside the bar
// as it is at the first text size: the bar keeps its CSS size when zoomed,
// so that it takes more of the window, and it grows with the text size.
// Fitted anew only where the window's unzoomed size has changed.
// A text-only zoom (Firefox's Zoom Text Only) enlarges the cells as
// xterm.js measures them, and so the font that fits is smaller: the
// terminal's text keeps its size while the bar's grows. xterm.js measures
// its cells only as its font changes, so they are measured anew where that
// zoom has changed.
function createBaseFont({ terminal, holder, guess }) {
  const browserZoom = createZoomReading();
  const textZoom = createTextZoomReading();
  const fitted = { window: null, base: 0, textZoom: 1 };
  return function baseFont(width, textSize) {
    const zoom = browserZoom();
    const unzoomed = [window.innerWidth * zoom, window.innerHeight * zoom].map(Math.round).join(" ");
    const textZoomNow = textZoom();
    if (textZoomNow !== fitted.textZoom) {
      fitted.textZoom = textZoomNow;
      fitted.window = null;
      terminal.options.fontSize += 0.5; // measured anew when the fit sets it
    }
    if (unzoomed !== fitted.window) {
      fitted.window = unzoomed;
      const holderHeight = heightAtFirstSize(holder, holder.offsetHeight, textSize);
      fitted.base = fittingFont(terminal, unzoomedRoom({ width, holderHeight,
        windowHeight: window.innerHeight, zoom }), guess);
    }
    return fitted.base;
  };
}

// How much a text-only zoom (Firefox's Zoom Text Only) enlarges the text:
// a font of 100 CSS px as the browser computes it, over 100.
function createTextZoomReading() {
  const probe = document.createElement("span");
  probe.setAttribute("aria-hidden", "true");
  Object.assign(probe.style, { position: "absolute", visibility: "hidden", fontSize: "100px" });
  document.body.append(probe);
  return () => parseFloat(getComputedStyle(probe).fontSize) / 100 || 1;
}

// run() at the next frame, once however often it is asked for before then;
// due(): whether it is asked for and has not run yet.
function createFrameTask(run) {
  let due = false;
  return {
    ask() {
      if (!due) {
        due = true;
        requestAnimationFrame(() => {
          due = false;
          run();
        });
      }
    },
    due: () => due,
  };
}

// `terminal` fitted in `holder`, from a cell `guess`; changed() after every
// fit.
export function createScreenSize({ terminal, holder, guess, changed }) {
  const baseFont = createBaseFont({ terminal, holder, guess });
  let textSize = rememberedSize();
  // The holder's size the last fit was made in, and whether the terminal
  // is wider than its holder as that fit made it.
  let fittedIn = null;
  let wider = false;
  // A fit at the next frame, once however often asked: a turned phone first
  // lays the page out at its new width while the old terminal still stands
  // in it.
  const soon = createFrameTask(fit);

  function fit() {
    const width = holder.clientWidth;
    const height = holder.clientHeight;
    if (width === 0 || height === 0 || !terminal.element) {
      return;
    }
    fittedIn = `${width} ${height}`;
    const base = baseFont(width, textSize);
    const fontSize = Math.round(base * TEXT_SIZES[textSize] * 10) / 10;
    const measured = cellAt(terminal, fontSize);
    const rows = rowsThatFit(height, measured.height);
    if (rows !== terminal.rows || terminal.cols !== COLUMNS) {
      terminal.resize(COLUMNS, rows);
    }
    const terminalWidth = COLUMNS * measured.width + SCROLL_BAR;
    terminal.element.style.width = `${terminalWidth}px`;
    wider = terminalWidth > width;
    changed();
  }

  // For a ResizeObserver of the holder: a fit where its size is not the one
  // last fitted in (the observer's first notice tells the size just fitted).
  function fitIfResized() {
    if (`${holder.clientWidth} ${holder.clientHeight}` !== fittedIn) {
      soon.ask();
    }
  }

  function grow(steps) {
    const next = Math.min(TEXT_SIZES.length - 1, Math.max(0, textSize + steps));
    if (next !== textSize) {
      textSize = next;
      remember(textSize);
      showBarAt(textSize);
      fit();
    }
  }

  return {
    fit,
    fitIfResized,
    // Whether the terminal may be wider than its holder: as the last fit
    // made it, or anything while the next is due. Where it is not, nothing
    // pans, and nothing needs the layout measured.
    mayPan: () => wider || soon.due(),
    cellWidth: () => cellOf(terminal).width,
    larger: () => grow(1),
    smaller: () => grow(-1),
    canGrow: () => textSize < TEXT_SIZES.length - 1,
    canShrink: () => textSize > 0,
    textSize: () => TEXT_SIZES[textSize],
  };
}

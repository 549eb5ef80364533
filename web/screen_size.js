// How large the terminal is drawn. The screens are laid out for a console of
// 80 columns and 25 rows: the font is the largest that fits both in the
// window, never below a legible 12 CSS px (where 80 columns of that are
// wider than the window, the terminal pans sideways in its holder: view.js
// says where), times the text size the user chose, and
// the rows are as many as then fit. Browser zoom enlarges the text: the
// fit is made for the window as it would measure unzoomed.
import { createTextZoomReading, createZoomReading } from "./zoom_reading.js";
import { TEXT_SIZES, remember, rememberedSize, showBarAt } from "./text_size.js";

export { TEXT_SIZES };

export const COLUMNS = 80;
const ROWS = 25;
const LEGIBLE = 12;
const FEWEST_ROWS = 3;
// xterm.js keeps room for its scroll bar beside the columns.
const SCROLL_BAR = 14;

// A cell of the font at 100 px, as a canvas draws it: a first guess at the
// font size, before the terminal measures its cells.
function cellAt100(font) {
  const context = document.createElement("canvas").getContext("2d");
  context.font = `100px ${font}`;
  const metrics = context.measureText("W");
  const height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
  return { width: metrics.width / 100, height: (height || 120) / 100 };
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
function createBaseFont({ terminal, holder, guess, textZoom }) {
  const browserZoom = createZoomReading();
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

// A text-only zoom enlarges the rows' line height, which xterm.js sets in
// px, with their text, beyond the rows' own (cut off below, their overflow
// hidden): the line height is set where it zooms to the row's height.
function keepLinesInRows(element, rowHeight, textZoom) {
  element.classList.toggle("text-zoomed", textZoom !== 1);
  element.style.setProperty("--zoomed-line", `${rowHeight / textZoom}px`);
}

// `terminal` fitted in `holder`, from a cell `guess`; changed() after every
// fit.
export function createScreenSize({ terminal, holder, guess, changed }) {
  const textZoom = createTextZoomReading();
  const baseFont = createBaseFont({ terminal, holder, guess, textZoom });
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
    keepLinesInRows(terminal.element, measured.height, textZoom());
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

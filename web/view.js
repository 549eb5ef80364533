// What the terminal's view shows of what the program wrote: once the program
// waits for an answer, what it wrote since it last waited is shown from its
// first row where it is taller than the view (xterm.js would keep the
// cursor, below it, in view), and sideways to its columns, or to a result's
// number, where the terminal is wider than its holder. That view is shown
// again after every change of the layout (a text size, a zoom, a turned
// phone, a resized window) and stands against the browser's own moves that
// follow closely, until a key, a wheel or a touch of the user's; the bar
// says where the answer goes while its row is out of view.
//
// The decisions are plain functions over plain data, so that each browser's
// quirk can be replayed without a browser:
// - a row of the buffer: an array of cells { chars, width };
// - the view: { top, bottom, rows, cursor: { row, column }, pans, left,
//   columns }: the buffer's rows shown from `top` (`bottom` the top that
//   shows its last rows), the cursor's row in the buffer and its column,
//   and, where the terminal `pans` in its holder, the first column shown
//   and how many show (fractions of a column);
// - a written screen: { first, question, result, left, right, number }: its
//   first row in the buffer, its question's, whether it is a result, the
//   columns it fills and its result's number's, [first, end];
// - the hold: { written, shown, since, typed }: the screen last written,
//   the view shown of it ({ top, left }, left null where nothing pans) and
//   when, and when a key was last typed.
// createView attaches them to xterm.js and the holder.
import { MODIFIERS } from "./keyboard.js";
import { onlyDraws } from "./spoken.js";

// How long a view shown stands against moves with no key or gesture between.
export const VIEW_HELD_MS = 1000;
// How far a pan may differ from the one shown and still be it (columns).
const SAME_PAN = 0.05;

const isDigit = (chars) => chars >= "0" && chars <= "9";
const blank = (row) => !row || row.every((cell) => !cell.chars.trim());

// A result's number stands as a word of its own (「約 60 kg」, 「約 -5 ％」),
// not inside one (the banner's 「Ver0.0」).
const WORD_GAP = new Set([" ", "\u3000", ""]);
function standsAlone(row, first, end) {
  const before = first > 0 && row[first - 1].chars === "-" ? first - 1 : first;
  const gap = (cell) => cell === undefined || WORD_GAP.has(cell.chars);
  return gap(row[before - 1]) && gap(row[end]);
}

const textOf = (row) => row.map((cell) => cell.chars || " ").join("");

// Of `rows` from `first` on, the first that shows anything below the last
// that only draws (a rule, a box's border): where the question starts
// below a banner or a box; `first` where nothing draws, or nothing follows.
function questionIn(rows, first) {
  const drawing = rows.findLastIndex((row) => !blank(row) && onlyDraws(textOf(row)));
  const below = rows.findIndex((row, y) => y > drawing && !blank(row));
  return drawing < first || below < 0 ? first : below;
}

// The screen written in `rows` (the buffer's rows from `from` down to the
// cursor's): its first row that shows anything; where its question starts;
// whether it is a result, a screen that opens with a box or a rule after an
// answer (the first screen's banner is decoration above its question); and
// of the rows from its first up to the next blank one (a box, a menu, a
// prompt) the columns they fill and those of their last number that stands
// alone.
export function writtenIn(rows, from = 0) {
  let first = rows.findIndex((row) => !blank(row));
  if (first < 0) {
    first = Math.max(0, rows.length - 1);
  }
  const question = from + questionIn(rows, first);
  const result = from > 0 && !blank(rows[first]) && onlyDraws(textOf(rows[first]));
  let [left, right, number] = [Infinity, 0, null];
  for (let y = first; y < rows.length && !blank(rows[y]); y++) {
    let x = 0;
    let digits = null;
    const row = rows[y];
    row.forEach(({ chars, width }, at) => {
      if (chars.trim()) {
        left = Math.min(left, x);
        right = Math.max(right, x + Math.max(1, width));
      }
      if (isDigit(chars)) {
        // Where the run started: its cell, and its column.
        digits = digits && digits.end === at ? { ...digits, end: at + 1 }
          : { first: at, column: x, end: at + 1 };
        if (!isDigit(row[at + 1]?.chars ?? "") && standsAlone(row, digits.first, digits.end)) {
          number = [digits.column, x + 1];
        }
      }
      x += Math.max(1, width);
    });
  }
  return { first: from + first, question, result, left: Math.min(left, right), right, number };
}

// The first column to show where `view` columns show of a screen written in
// columns `left` up to `right` (exclusive): the cursor's with it where all
// fit; else, for a result, the screen's where they fit, else as much of it
// as shows `number`'s columns, from its left; else (a question) as much of
// the screen as shows the cursor's cell and the one after it too.
export function firstColumnShown({ left, right, number, cursor, view }) {
  const withCursor = Math.min(left, cursor);
  if (right - withCursor <= view) {
    return Math.max(0, right - view);
  }
  if (number) {
    return right - left <= view ? right - view : Math.max(left, number[1] - view);
  }
  const screen = right - left <= view ? right - view : left;
  return Math.max(0, Math.min(Math.max(screen, cursor + 2 - view), cursor - 1));
}

// Whether the written screen, from its first row down to the cursor's, is
// taller than the view.
export function tallerThanView(written, view) {
  return view.cursor.row - written.first + 1 > view.rows;
}

// The top row of the view that shows `written`: where it is taller than
// the view, a result from its first row (its box), a question from its own
// first row down to the cursor, as much of it as fits with the cursor's.
function topFor(written, view) {
  if (!tallerThanView(written, view)) {
    return view.bottom;
  }
  if (written.result) {
    return written.first;
  }
  return Math.min(view.bottom, Math.max(written.question, view.cursor.row - view.rows + 1));
}

// The view that shows `written`: its top row, and its first column where
// the terminal pans (else null).
export function placeFor(written, view) {
  const top = topFor(written, view);
  const left = view.pans && written.right > written.left
    ? firstColumnShown({ ...written, cursor: view.cursor.column, view: view.columns })
    : null;
  return { top, left };
}

// Whether the cursor's cell, where the answer goes, is in the view.
export function cursorShown(view) {
  const { row, column } = view.cursor;
  const rowShown = row >= view.top && row < view.top + view.rows;
  return rowShown && (!view.pans ||
    (column >= view.left - SAME_PAN && column + 1 <= view.left + view.columns + SAME_PAN));
}

// Whether the bar says that the answer's row is out of view: while the
// program runs, only where the cursor is out of it.
export function noticeShown(running, view) {
  return running && !cursorShown(view);
}

// Sideways, where the terminal pans: the least move that shows the cursor's
// cell and the one after it, or null where they show.
export function panToCursor(view) {
  if (!view.pans) {
    return null;
  }
  const column = view.cursor.column;
  if (column < view.left) {
    return Math.max(0, column - 1);
  }
  if (column + 2 > view.left + view.columns) {
    return column + 2 - view.columns;
  }
  return null;
}

// A wheel's notch (100 px where it says pixels, 3 lines where it says lines)
// moves three rows, as a page moves three lines; a page of it the rows but
// one.
const ROWS_A_NOTCH = 3;
const PIXELS_A_NOTCH = 100;

// The rows a wheel's `event` moves, in fractions of a row.
export function wheelRows({ deltaMode, deltaY }, rows) {
  if (deltaMode === 1) {
    return deltaY;
  }
  if (deltaMode === 2) {
    return deltaY * Math.max(1, rows - 1);
  }
  return (deltaY / PIXELS_A_NOTCH) * ROWS_A_NOTCH;
}

// How far a finger goes before its swipe is taken as up or down (the rows
// follow it) or as sideways (the holder's own pan, the browser's).
const SLOP_PX = 8;

// A finger put on the terminal at `point` ({ x, y }, CSS px): where it was
// last, its swipe's axis once known, and the part of a row it has moved
// beyond the whole rows moved.
export const fingerDown = ({ x, y }) => ({ x, y, axis: null, rest: 0 });

// The finger moved to `point`, rows `rowHeight` px high: the finger after
// it, and the whole rows the view moves (down where it goes up, as the
// rows follow it).
export function fingerMoved(finger, { x, y }, rowHeight) {
  if (!finger) {
    return { finger, rows: 0 };
  }
  let axis = finger.axis;
  if (!axis) {
    const [across, down] = [Math.abs(x - finger.x), Math.abs(y - finger.y)];
    if (Math.max(across, down) < SLOP_PX) {
      return { finger, rows: 0 };
    }
    axis = down > across ? "rows" : "sideways";
  }
  if (axis === "sideways") {
    return { finger: { ...finger, axis }, rows: 0 };
  }
  const moved = finger.rest + (finger.y - y) / rowHeight;
  const rows = Math.trunc(moved);
  return { finger: { x, y, axis, rest: moved - rows }, rows };
}

export const NOTHING_HELD = Object.freeze({ written: null, shown: null, since: -Infinity,
  typed: -Infinity });

// Whether `view` differs from the view `shown`: its top row, where that is
// the written screen's first row rather than its last rows (which xterm.js
// keeps in view itself), or its pan.
function movedFrom(shown, view) {
  const rowMoved = shown.top !== view.bottom && view.top !== shown.top;
  const panMoved = shown.left !== null && view.pans && Math.abs(view.left - shown.left) >= SAME_PAN;
  return rowMoved || panMoved;
}

// One event of the view's, at time `event.at` (ms), with the view as it is
// then: the hold after it, the view to show (or null) and whether that
// undoes a move. Events:
// - answered { written }: the program waits again, having written that;
// - laidOut: the terminal fitted anew (a text size, a zoom, a turn, a
//   resize), not by the user's own scroll;
// - moved: the view moved, by xterm.js or the browser (a move by the page
//   itself shows what the hold shows, and changes nothing);
// - key, wheel, touch, pointer: the user's own; the view is theirs again,
//   but for a key's cell, which stays in view a moment.
export function viewEvent(hold, event, view) {
  switch (event.type) {
    case "answered": {
      const shown = placeFor(event.written, view);
      return { hold: { ...NOTHING_HELD, written: event.written, shown, since: event.at }, show: shown,
        undo: false };
    }
    case "laidOut": {
      if (!hold.written) {
        const left = panToCursor(view);
        return { hold, show: left === null ? null : { top: view.top, left }, undo: false };
      }
      const shown = placeFor(hold.written, view);
      return { hold: { ...hold, shown, since: event.at }, show: shown, undo: false };
    }
    case "moved": {
      const held = hold.written && event.at - hold.since <= VIEW_HELD_MS;
      if (held && movedFrom(hold.shown, view)) {
        return { hold, show: hold.shown, undo: true };
      }
      // Just after a key the answer's cell stays in view, which WebKit was
      // seen to scroll away after a resize.
      if (event.at - hold.typed <= VIEW_HELD_MS && !cursorShown(view)) {
        const rowShown = view.cursor.row >= view.top && view.cursor.row < view.top + view.rows;
        return { hold, show: { top: rowShown ? view.top : view.bottom, left: panToCursor(view) },
          undo: true };
      }
      return { hold, show: null, undo: false };
    }
    case "key":
      return { hold: { ...NOTHING_HELD, typed: event.at }, show: null, undo: false };
    case "wheel":
    case "touch":
    case "pointer":
      return { hold: NOTHING_HELD, show: null, undo: false };
    default:
      return { hold, show: null, undo: false };
  }
}

// The buffer's rows from `from` to `to`, as cells.
function rowsOf(buffer, from, to, columns) {
  const rows = [];
  for (let y = from; y <= to; y++) {
    const line = buffer.getLine(y);
    const cells = [];
    for (let x = 0; line && x < columns; x++) {
      const cell = line.getCell(x);
      const width = cell?.getWidth() ?? 1;
      if (width === 0) {
        continue; // the second half of a wide character
      }
      cells.push({ chars: cell?.getChars() ?? "", width });
    }
    rows.push(cells);
  }
  return rows;
}

// A key that is the browser's rather than the terminal's (Ctrl and +, which
// zooms), or a modifier pressed on its own: no move of the user's.
function browserShortcut(event) {
  return event.type === "keydown" &&
    (event.ctrlKey || event.metaKey || MODIFIERS.includes(event.key));
}

// The view of `terminal` in `holder` as plain data; the layout is measured
// only where the terminal may pan (size.mayPan()).
function viewOf(terminal, holder, size) {
  const buffer = terminal.buffer.active;
  const pans = size.mayPan() && holder.scrollWidth > holder.clientWidth;
  const width = pans ? size.cellWidth() : 1;
  return {
    top: buffer.viewportY,
    bottom: buffer.baseY,
    rows: terminal.rows,
    cursor: { row: buffer.baseY + buffer.cursorY, column: buffer.cursorX },
    pans,
    left: pans ? holder.scrollLeft / width : 0,
    // A pixel short: an engine may round the holder's width up, or a
    // scroll down, to whole pixels (Firefox 140 cut a number's last one).
    columns: pans ? (holder.clientWidth - 1) / width : terminal.cols,
  };
}

// A row's height as drawn (CSS px).
function rowHeight(terminal) {
  const screen = terminal.element?.querySelector(".xterm-screen");
  return (screen && screen.getBoundingClientRect().height / terminal.rows) || 16;
}

// The wheel and a finger move the rows as on any page: xterm.js 6.0's own
// wheel moves a row a notch, and it has lost touch scrolling (its issue
// 5489). Sideways stays the holder's own, and Ctrl and the wheel the
// browser's zoom.
function scrollByHand(terminal, holder) {
  let wheelRest = 0;
  holder.addEventListener("wheel", (event) => {
    const rows = wheelRows(event, terminal.rows);
    if (event.ctrlKey || event.shiftKey || Math.abs(event.deltaX) >= Math.abs(event.deltaY)) {
      return;
    }
    event.preventDefault();
    wheelRest += rows;
    const whole = Math.trunc(wheelRest);
    wheelRest -= whole;
    if (whole) {
      terminal.scrollLines(whole);
    }
  }, { capture: true, passive: false });
  let finger = null;
  const point = (event) => ({ x: event.touches[0].clientX, y: event.touches[0].clientY });
  holder.addEventListener("touchstart", (event) => {
    finger = event.touches.length === 1 ? fingerDown(point(event)) : null;
  }, { passive: true });
  holder.addEventListener("touchmove", (event) => {
    const moved = event.touches.length === 1 ? fingerMoved(finger, point(event), rowHeight(terminal))
      : { finger: null, rows: 0 };
    finger = moved.finger;
    if (moved.rows) {
      terminal.scrollLines(moved.rows);
    }
  }, { passive: true });
  for (const end of ["touchend", "touchcancel"]) {
    holder.addEventListener(end, () => {
      finger = null;
    }, { passive: true });
  }
}

// Where nothing is fitted yet, nothing pans.
const UNSIZED = { mayPan: () => false, cellWidth: () => 1 };

// Every move of the view's, and every gesture of the user's, taken by
// take(type); the notice looked at again at each render; holding(): whether
// what was written for the last answer is held in view.
function listen({ terminal, holder, take, showNotice, holding }) {
  // A move from within xterm.js's own scroll event does not stand: the
  // hold is asked once it has done with the move.
  terminal.onScroll(() => queueMicrotask(() => take("moved")));
  holder.addEventListener("scroll", () => take("moved"));
  const gestures = { wheel: "wheel", touchstart: "touch", pointerdown: "pointer", keydown: "key" };
  for (const [gesture, type] of Object.entries(gestures)) {
    holder.addEventListener(gesture, (event) => {
      if (!browserShortcut(event)) {
        take(type);
      }
    }, { capture: true, passive: true });
  }
  // A cursor moved by the user's line keeps its cell in view sideways.
  terminal.onCursorMove(() => {
    if (!holding()) {
      take("laidOut");
    } else {
      showNotice();
    }
  });
  terminal.onRender(() => showNotice());
  scrollByHand(terminal, holder);
}

// `terminal` drawn in `holder`; `notice` the bar's note of the answer's row;
// running(): whether a session runs. sized(size) once the terminal is
// fitted: size tells whether the terminal may pan, and its cell's width.
export function createView({ terminal, holder, notice, running }) {
  let size = UNSIZED;
  let hold = NOTHING_HELD;
  // The buffer's row where the program last waited for an answer: what it
  // has written since starts on the row after it.
  let waitedAt = -1;

  const current = () => viewOf(terminal, holder, size);

  function showNotice(view = current()) {
    notice.hidden = !noticeShown(running(), view);
  }

  function take(type, extra = {}) {
    const view = current();
    const result = viewEvent(hold, { type, at: performance.now(), ...extra }, view);
    hold = result.hold;
    if (result.show) {
      show(result.show, view);
    }
    showNotice();
  }

  function show({ top, left }, view) {
    if (top !== view.top) {
      terminal.scrollToLine(top);
    }
    if (left !== null && Math.abs(left - view.left) >= SAME_PAN) {
      holder.scrollLeft = Math.max(0, left * size.cellWidth());
    }
  }

  // Once the program waits for an answer, what it wrote since the last one.
  function answered() {
    terminal.write("", () => {
      const buffer = terminal.buffer.active;
      const cursor = buffer.baseY + buffer.cursorY;
      const written = writtenIn(rowsOf(buffer, waitedAt + 1, cursor, terminal.cols), waitedAt + 1);
      waitedAt = cursor;
      window.mirokante.waitedAt = waitedAt;
      take("answered", { written });
    });
  }

  listen({ terminal, holder, take, showNotice, holding: () => !!hold.written });

  return {
    sized(fitted) {
      size = fitted;
    },
    answered,
    // After every fit of the terminal.
    laidOut: () => take("laidOut"),
    // A key typed for the program (page.js's typed()): the user's own.
    typed: () => take("key"),
    reset() {
      hold = NOTHING_HELD;
      waitedAt = -1;
      window.mirokante.waitedAt = waitedAt;
      notice.hidden = true;
    },
  };
}

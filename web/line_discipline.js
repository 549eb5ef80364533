// A terminal's line discipline in front of the program, as a terminal in its
// usual mode has: what is typed is echoed and kept until Enter hands the line
// over; Backspace takes back the last character and what the screen shows
// of it, across a wrapped line too, and Ctrl+U the whole line; Ctrl+D on an
// empty line ends the input, and on a non-empty one hands it over without a
// line feed. Only text goes
// into a line: the sequences of arrows, function and editing keys, Escape
// and other control characters are dropped. A line taller than the rows
// below its start (a long paste) is shown by its end, after a "<" as a
// line editor shows one scrolled sideways: none of it scrolls away where
// Backspace could not reach it, and what the program wrote above stays in
// view.
const ESC = "\x1b";
const BEL = "\x07";

// The escape sequences that keys send or a paste may hold: CSI (ESC [,
// parameters, a final byte), SS3 (ESC O and one character), the strings
// of OSC, DCS, SOS, PM and APC (ESC ], P, X, ^ or _, up to BEL or ESC \),
// and Alt with a key (ESC and one character, on its own in `data`, as a
// key sends it, unless `data` was pasted). Anywhere else an ESC is dropped
// alone, so that a pasted ESC takes nothing with it.
function sequenceLength(data, at, pasted) {
  const kind = data[at + 1];
  if (kind === "[") {
    let end = at + 2;
    while (end < data.length && !(data.charCodeAt(end) >= 0x40 && data.charCodeAt(end) <= 0x7e)) {
      end += 1;
    }
    return Math.min(data.length, end + 1) - at;
  }
  if (kind === "O") {
    return Math.min(data.length - at, 3);
  }
  if ("]PX^_".includes(kind ?? "-")) {
    for (let end = at + 2; end < data.length; end++) {
      if (data[end] === BEL) {
        return end + 1 - at;
      }
      if (data[end] === ESC && data[end + 1] === "\\") {
        return end + 2 - at;
      }
    }
    return data.length - at;
  }
  return at === 0 && data.length === 2 && !pasted ? 2 : 1;
}

// What each character typed does to the line: Enter (CR or LF) hands it on,
// Backspace (DEL or BS) erases a character, Ctrl+U erases the line, Ctrl+D
// ends the input; any other control character, C0 or C1, and a format
// character (U+200B to U+200F, U+2060, U+FEFF, U+00AD: nothing to see) is
// ignored; the rest is text, placed on the line.
const KEY_ACTIONS = {
  "\r": "handOn", "\n": "handOn", "\x7f": "eraseCharacter", "\b": "eraseCharacter",
  "\x15": "eraseLine", "\x04": "endOfInput",
};
const FORMAT = /^\p{Cf}$/u;

export function actionOf(character) {
  const named = KEY_ACTIONS[character];
  if (named) {
    return named;
  }
  const code = character.codePointAt(0);
  if (code < 0x20 || (code >= 0x7f && code < 0xa0) || FORMAT.test(character)) {
    return "ignore";
  }
  return "place";
}

// Calls visit(character) for each character of `data` that is not part of
// an escape sequence.
function eachCharacter(data, visit, pasted = false) {
  for (let at = 0; at < data.length; ) {
    if (data[at] === ESC) {
      at += sequenceLength(data, at, pasted);
      continue;
    }
    const character = String.fromCodePoint(data.codePointAt(at));
    at += character.length;
    visit(character);
  }
}

// Where characters `widths` columns wide end, drawn from column `start` of
// rows `columns` wide, after a mark of one column if `marked`: the row
// (from the first, 0) and the column after the last.
export function endOf(widths, { start, columns }, marked = false) {
  let [row, column] = [0, start];
  for (const width of [...(marked ? [1] : []), ...widths]) {
    if (column + width > columns) {
      row += 1;
      column = 0;
    }
    column += width;
  }
  return { row, column };
}

// How few of the first characters (`widths`) must be left out for the rest,
// after the mark of one column, to end within `height` rows: 0 where all
// fit unmarked. More left out never needs more rows, so it is searched for.
export function leftOut(widths, place, height) {
  if (endOf(widths, place).row < height) {
    return 0;
  }
  let [low, high] = [1, widths.length];
  while (low < high) {
    const middle = Math.floor((low + high) / 2);
    if (endOf(widths.slice(middle), place, true).row < height) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// write(text): to the screen; deliver(text, ended): to the program;
// columnsOf(code point): the columns a character takes; drawsNothing(code
// point): whether it shows nothing, whatever it follows; rowsBelow(): the
// rows of the screen from the cursor's down, asked as a line begins.
export function createLineDiscipline({ write: toScreen, deliver, columnsOf, drawsNothing,
  columns = 80, rowsBelow = () => Infinity }) {
  // Where the cursor stands as if the whole line were drawn: its column
  // (columns itself while a wrap is pending), and its row counted from the
  // row the line began on, whose column `start` it began at.
  let column = 0;
  let row = 0;
  let start = 0;
  // The line: each character with the columns it takes and where it stands;
  // characters of no columns ride on the one before.
  let line = [];
  // Where the screen's cursor really stands (they differ while only the
  // line's end is shown, `tail`), and the furthest row the echo not yet
  // written reaches.
  let drawn = { row: 0, column: 0 };
  let tail = false;
  let furthest = 0;
  // The rows the line may take, from its first down to the screen's last;
  // asked at its first echo, once the program's text before it is shown.
  let height = null;

  // The echo of what is typed at once (a paste of a hundred thousand
  // characters), written to the screen in one go at its end rather than a
  // write a character, and before anything is handed to the program; where
  // the line would be taller than the screen, the line drawn anew instead.
  // `end`: written after it.
  let echo = "";
  const write = (text) => {
    echo += text;
  };
  function flush(end = "") {
    height ??= Math.max(1, rowsBelow());
    if (tail || furthest >= height) {
      echo = redrawn(height);
    } else {
      drawn = { row, column };
    }
    furthest = drawn.row;
    const text = echo + end;
    echo = "";
    if (text) {
      toScreen(text);
    }
  }

  // The cursor moves on over a character `width` columns wide, to the next
  // row first where it does not fit on this one; where it stood before it.
  function advance(width) {
    if (column + width > columns) {
      row += 1;
      column = 0;
    }
    const at = { row, column };
    column += width;
    furthest = Math.max(furthest, row);
    return at;
  }

  // The line drawn anew from its start: whole where it fits in `height`
  // rows, else its end after a "<", as much of it as fits.
  function redrawn(height) {
    const shown = line.filter((character) => character.shown);
    const from = leftOut(shown.map((character) => character.width), { start, columns }, height);
    tail = from > 0;
    const kept = shown.slice(from);
    const back = "\x1b[A".repeat(drawn.row) + `\x1b[${start + 1}G\x1b[J`;
    drawn = endOf(kept.map((character) => character.width), { start, columns }, tail);
    if (!tail) {
      // Drawn whole, the cursor is where the line ends, its wrap pending at
      // the last column rather than at the start of the next row.
      ({ row, column } = drawn);
    }
    return back + (tail ? "<" : "") + kept.map((character) => character.text).join("");
  }

  // What the screen shows is what the program gets: a character that draws
  // nothing, or one of no width with nothing of the line's to ride on, is
  // neither drawn nor sent.
  function place(character) {
    const code = character.codePointAt(0);
    if (drawsNothing(code)) {
      return;
    }
    const width = columnsOf(code);
    const last = line[line.length - 1];
    if (width === 0) {
      if (last && last.shown) {
        last.text += character;
        write(character);
      }
      return;
    }
    line.push({ text: character, width, shown: true, ...advance(width) });
    write(character);
  }

  function takeBack() {
    const last = line.pop();
    if (!last || !last.shown) {
      return;
    }
    write("\x1b[A".repeat(row - last.row) + `\x1b[${last.column + 1}G\x1b[K`);
    row = last.row;
    column = last.column;
  }

  function text() {
    return line.map((character) => character.text).join("");
  }

  // Each action of actionOf's, on the character that asked for it.
  const actions = {
    handOn() {
      flush("\r\n");
      deliver(text() + "\n", false);
      reset();
    },
    eraseCharacter: takeBack,
    eraseLine() {
      while (line.length > 0) {
        takeBack();
      }
    },
    endOfInput() {
      flush();
      deliver(text(), line.length === 0);
      // What follows begins where the cursor stands.
      line = [];
      beginAt(drawn.column);
    },
    ignore() {},
    place,
  };

  // `data` as a key, a paste (`pasted`) or an inserted text hands it on.
  function typed(data, pasted = false) {
    eachCharacter(data, (character) => actions[actionOf(character)](character), pasted);
    flush();
  }

  // The program wrote `output`: the cursor moved on, and what is on the line
  // so far can no longer be taken back from the screen, only from the line.
  function shown(output) {
    column = drawn.column;
    eachCharacter(output, (character) => {
      if (character === "\n" || character === "\r") {
        column = 0;
      } else if (character >= " ") {
        advance(columnsOf(character.codePointAt(0)));
      }
    });
    for (const character of line) {
      character.shown = false;
    }
    beginAt(column);
  }

  // The line's shown part begins at `at`, on the cursor's row.
  function beginAt(at) {
    column = at;
    start = at;
    row = 0;
    drawn = { row: 0, column: at };
    tail = false;
    furthest = 0;
    height = null;
  }

  function reset() {
    line = [];
    beginAt(0);
  }

  return { typed, shown, reset };
}

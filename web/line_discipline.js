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
// ends the input; any other control character, C0 or C1, and every format
// character (Unicode's category Cf: U+00AD, U+200B to U+200F, the
// bidirectional controls, U+2060 on, U+FEFF and the rest, nothing to see)
// is ignored; the rest is text, placed on the line.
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

// The line being typed. Where the cursor stands as if the whole line were
// drawn: its column (`columns` itself while a wrap is pending), and its row
// counted from the row the line began on, whose column `start` it began at.
// `characters`: each with the columns it takes and where it stands;
// characters of no columns ride on the one before. `drawn`: where the
// screen's cursor really stands (they differ while only the line's end is
// shown, `tail`); `furthest`: the furthest row the echo not yet written
// reaches; `height`: the rows the line may take, from its first down to the
// screen's last, asked at its first echo, once the program's text before it
// is shown. `echo`: what is to be written to the screen at the next flush.
function newLine(columns) {
  const line = { columns, characters: [], echo: "" };
  beginAt(line, 0);
  return line;
}

// The line's shown part begins at `at`, on the cursor's row.
function beginAt(line, at) {
  Object.assign(line, { column: at, start: at, row: 0, drawn: { row: 0, column: at },
    tail: false, furthest: 0, height: null });
}

// The cursor moves on over a character `width` columns wide, to the next
// row first where it does not fit on this one; where it stood before it.
function advance(line, width) {
  if (line.column + width > line.columns) {
    line.row += 1;
    line.column = 0;
  }
  const at = { row: line.row, column: line.column };
  line.column += width;
  line.furthest = Math.max(line.furthest, line.row);
  return at;
}

// The line drawn anew from its start: whole where it fits in its height,
// else its end after a "<", as much of it as fits.
function redrawn(line) {
  const shown = line.characters.filter((character) => character.shown);
  const place = { start: line.start, columns: line.columns };
  const from = leftOut(shown.map((character) => character.width), place, line.height);
  line.tail = from > 0;
  const kept = shown.slice(from);
  const back = "\x1b[A".repeat(line.drawn.row) + `\x1b[${line.start + 1}G\x1b[J`;
  line.drawn = endOf(kept.map((character) => character.width), place, line.tail);
  if (!line.tail) {
    // Drawn whole, the cursor is where the line ends, its wrap pending at
    // the last column rather than at the start of the next row.
    ({ row: line.row, column: line.column } = line.drawn);
  }
  return back + (line.tail ? "<" : "") + kept.map((character) => character.text).join("");
}

// The echo of what is typed at once (a paste of a hundred thousand
// characters) leaves in one text at its end rather than a write a
// character, and before anything is handed to the program; where the line
// would be taller than its height, the line drawn anew instead. `end`:
// written after it. What to write to the screen, if anything.
function flush(line, rowsBelow, end = "") {
  line.height ??= Math.max(1, rowsBelow());
  if (line.tail || line.furthest >= line.height) {
    line.echo = redrawn(line);
  } else {
    line.drawn = { row: line.row, column: line.column };
  }
  line.furthest = line.drawn.row;
  const text = line.echo + end;
  line.echo = "";
  return text;
}

// What the screen shows is what the program gets: a character that draws
// nothing, or one of no width with nothing of the line's to ride on, is
// neither drawn nor sent.
function place(line, character, { columnsOf, drawsNothing }) {
  const code = character.codePointAt(0);
  if (drawsNothing(code)) {
    return;
  }
  const width = columnsOf(code);
  const last = line.characters[line.characters.length - 1];
  if (width === 0) {
    if (last && last.shown) {
      last.text += character;
      line.echo += character;
    }
    return;
  }
  line.characters.push({ text: character, width, shown: true, ...advance(line, width) });
  line.echo += character;
}

function takeBack(line) {
  const last = line.characters.pop();
  if (!last || !last.shown) {
    return;
  }
  line.echo += "\x1b[A".repeat(line.row - last.row) + `\x1b[${last.column + 1}G\x1b[K`;
  line.row = last.row;
  line.column = last.column;
}

const textOf = (line) => line.characters.map((character) => character.text).join("");

// The program wrote `output`: the cursor moved on, and what is on the line
// so far can no longer be taken back from the screen, only from the line.
function shownBefore(line, output, columnsOf) {
  line.column = line.drawn.column;
  eachCharacter(output, (character) => {
    if (character === "\n" || character === "\r") {
      line.column = 0;
    } else if (character >= " ") {
      advance(line, columnsOf(character.codePointAt(0)));
    }
  });
  for (const character of line.characters) {
    character.shown = false;
  }
  beginAt(line, line.column);
}

// write(text): to the screen; deliver(text, ended): to the program;
// columnsOf(code point): the columns a character takes; drawsNothing(code
// point): whether it shows nothing, whatever it follows; rowsBelow(): the
// rows of the screen from the cursor's down, asked as a line begins.
export function createLineDiscipline({ write, deliver, columnsOf, drawsNothing,
  columns = 80, rowsBelow = () => Infinity }) {
  let line = newLine(columns);
  const written = (end = "") => {
    const text = flush(line, rowsBelow, end);
    if (text) {
      write(text);
    }
  };
  // Each action of actionOf's, on the character that asked for it.
  const actions = {
    handOn() {
      written("\r\n");
      deliver(textOf(line) + "\n", false);
      line = newLine(columns);
    },
    eraseCharacter: () => takeBack(line),
    eraseLine() {
      while (line.characters.length > 0) {
        takeBack(line);
      }
    },
    endOfInput() {
      written();
      deliver(textOf(line), line.characters.length === 0);
      // What follows begins where the cursor stands.
      line.characters = [];
      beginAt(line, line.drawn.column);
    },
    ignore() {},
    place: (character) => place(line, character, { columnsOf, drawsNothing }),
  };
  return {
    // `data` as a key, a paste (`pasted`) or an inserted text hands it on.
    typed(data, pasted = false) {
      eachCharacter(data, (character) => actions[actionOf(character)](character), pasted);
      written();
    },
    shown: (output) => shownBefore(line, output, columnsOf),
    reset() {
      line = newLine(columns);
    },
  };
}

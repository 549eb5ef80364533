// The columns a character takes on a Japanese console (East Asian ambiguous
// characters such as β two, as the screens are drawn for), and the same
// rule as a Unicode version for xterm.js, so that the terminal and the line
// discipline count alike.
import { DRAWS_NOTHING, NO_COLUMN, TWO_COLUMNS } from "./char_widths.js";

function unpack(runs) {
  const starts = [];
  const ends = [];
  let last = 0;
  for (const run of runs.split(",")) {
    const [distance, length = "0"] = run.split("-");
    const first = last + parseInt(distance, 36);
    last = first + parseInt(length, 36);
    starts.push(first);
    ends.push(last);
  }
  return { starts, ends };
}

const TWO = unpack(TWO_COLUMNS);
const NONE = unpack(NO_COLUMN);
const INVISIBLE = unpack(DRAWS_NOTHING);

function inside({ starts, ends }, code) {
  let low = 0;
  let high = starts.length - 1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (code < starts[middle]) {
      high = middle - 1;
    } else if (code > ends[middle]) {
      low = middle + 1;
    } else {
      return true;
    }
  }
  return false;
}

export function columnsOf(code) {
  if (code < 0x7f) {
    return 1;
  }
  if (inside(NONE, code)) {
    return 0;
  }
  return inside(TWO, code) ? 2 : 1;
}

// A format character that shows nothing whatever it follows (a zero-width
// space, a soft hyphen, a direction mark), unlike the joiner of an emoji.
export function drawsNothing(code) {
  return code >= 0x7f && inside(INVISIBLE, code);
}

// xterm.js keeps a character's properties packed in a number: its width
// in bits 1-2, and in bit 0 whether it joins the cell before it (a
// character of no columns after one that has some).
function packedProperties(width, joins) {
  return ((width & 3) << 1) | (joins ? 1 : 0);
}

export const JAPANESE_CONSOLE = {
  version: "ja-console",
  wcwidth: columnsOf,
  charProperties(code, preceding) {
    let width = columnsOf(code);
    let joins = width === 0 && preceding !== 0;
    if (joins) {
      const before = (preceding >> 1) & 3;
      if (before === 0) {
        joins = false;
      } else {
        width = before;
      }
    }
    return packedProperties(width, joins);
  },
};

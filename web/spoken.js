// What a screen reader is told of a screen: its text as sentences, without
// the colour sequences, the rules of *, _ and = that draw boxes and banners,
// and a box's border * at either end of its row. A sentence the screen
// wraps over rows is told as one: a row that does not end one runs on into
// the next, without a space between Japanese characters (a pause inside
// 「ご了承く / ださい」 otherwise), unless that row is blank, a rule or a
// numbered item of its own.

const ESCAPE = /\x1b\[[0-9;?]*[A-Za-z]/g;
const RULE = /[*_=]{2,}/g;
const BORDER = /^\*+|\*+$/g;
const SENTENCE_END = /[。！？」』）＞：.!?:]$/u;
const NUMBERED = /^[0-9０-９]+[.．]/u;
const wide = (character) => character !== undefined && character.codePointAt(0) > 0x7f;

// A row as it is told: its rules and its box's border taken away.
const toldOf = (row) => row.replace(RULE, " ").trim().replace(BORDER, "").trim();

export function spokenText(screen) {
  const rows = screen.replace(ESCAPE, "").split(/\r?\n|\r/).map(toldOf);
  const told = [];
  let runsOn = false;
  for (const row of rows) {
    if (row.length === 0) {
      runsOn = false;
      continue;
    }
    if (runsOn && !NUMBERED.test(row)) {
      const last = told.pop();
      told.push(last + (wide(last.at(-1)) && wide(row[0]) ? "" : " ") + row);
    } else {
      told.push(row);
    }
    runsOn = !SENTENCE_END.test(row);
  }
  return told.join("\n");
}

// A row of the screen that only draws: one of which nothing is told, a
// rule or a box's border with nothing inside it (a blank row is none: a
// screen reader says "blank").
export const onlyDraws = (row) => row.trim() !== "" && toldOf(row) === "";

// In browse mode a screen reader reads the terminal's rows as xterm.js lays
// them out for it (`tree`, its accessibility tree): a row that only draws
// is hidden there, as it is from what is told.
export function hideDrawingRows(tree) {
  const hide = () => {
    for (const row of tree.children) {
      const hidden = onlyDraws(row.textContent);
      if (hidden && !row.hasAttribute("aria-hidden")) {
        row.setAttribute("aria-hidden", "true");
      } else if (!hidden && row.hasAttribute("aria-hidden")) {
        row.removeAttribute("aria-hidden");
      }
    }
  };
  new MutationObserver(hide).observe(tree, { childList: true, subtree: true, characterData: true });
  hide();
}

// What the program wrote is told once xterm.js's rows have had their turn:
// a whole screen of rows changed is a flood of events to a screen reader,
// and Orca drops any other text change that comes amid one (the answer
// went unheard in Firefox, now and then). What is written meanwhile is told
// with it; `after` runs a moment after the telling.
export const TOLD_AFTER_MS = 500;
export const AFTER_TOLD_MS = 300;
// Once heard, what was told leaves the live region, so that a reader
// moving through the page in browse mode does not hear the last screen
// again after the terminal's rows: a while after it was told, or once the
// focus leaves the answer field (forget()).
export const FORGOTTEN_AFTER_MS = 10000;

// tell(text, after) puts `text` into the live region `region` a moment
// later, with whatever else is told before then; forget() takes what was
// told out of it.
export function createTeller(region) {
  const told = { text: "", timer: 0, after: null, shown: "", forgetting: 0 };

  function forget() {
    clearTimeout(told.forgetting);
    if (told.shown && region.textContent === told.shown) {
      region.textContent = "";
    }
    told.shown = "";
  }

  function flush() {
    if (told.text) {
      region.textContent = told.text;
      told.shown = told.text;
      clearTimeout(told.forgetting);
      told.forgetting = setTimeout(forget, FORGOTTEN_AFTER_MS);
    }
    told.text = "";
    const after = told.after;
    told.after = null;
    if (after) {
      setTimeout(after, AFTER_TOLD_MS);
    }
  }

  return {
    tell(text, after = null) {
      told.text = told.text && text ? `${told.text}\n${text}` : told.text || text;
      told.after = after ?? told.after;
      clearTimeout(told.timer);
      told.timer = setTimeout(flush, TOLD_AFTER_MS);
    },
    forget,
  };
}

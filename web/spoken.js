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

export function spokenText(screen) {
  const rows = screen
    .replace(ESCAPE, "")
    .split(/\r?\n|\r/)
    .map((line) => line.replace(RULE, " ").trim().replace(BORDER, "").trim());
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

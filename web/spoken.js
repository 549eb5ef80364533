// What a screen reader is told of a screen: its text as sentences, without
// the colour sequences, the rules of *, _ and = that draw boxes and banners,
// and a box's border * at either end of its row.

const ESCAPE = /\x1b\[[0-9;?]*[A-Za-z]/g;
const RULE = /[*_=]{2,}/g;
const BORDER = /^\*+|\*+$/g;

export function spokenText(screen) {
  return screen
    .replace(ESCAPE, "")
    .split(/\r?\n|\r/)
    .map((line) => line.replace(RULE, " ").trim().replace(BORDER, "").trim())
    .filter((line) => line.length > 0)
    .join("\n");
}

"""The tests' own model of the program: every screen as the program must
write it, transcribed on its own from the layout (counts of spaces,
asterisks, underscores and line feeds), apart from the C++ sources; the
arithmetic with its constants; and the session that visits every screen.
The other tests take their screens and numbers from here."""

import pathlib
import re

IDEOGRAPHIC_SPACE = "\u3000"
# The version, where the program takes it from: project() in CMakeLists.txt.
VERSION = re.search(r"project\(mirokante VERSION ([0-9.]+)", (
    pathlib.Path(__file__).resolve().parent.parent / "CMakeLists.txt").read_text()).group(1)

# The factors of the three measures (h x h x factor / 10000, the fraction
# dropped) and the divisor that turns cm² into m².
AVERAGE_WEIGHT_FACTOR = 21
DAILY_CALORIE_FACTOR = 660
REFERENCE_WEIGHT_FACTOR = 20
SCALE_FACTOR_DIVISOR = 10000


def spaces(count):
    return " " * count


def line_feeds(count):
    return "\n" * count


def rule(count, character="*"):
    return character * count


# --- The arithmetic, in the program's 64-bit integers.

def truncated_division(numerator, denominator):
    """Division toward zero, as C++ divides."""
    quotient = abs(numerator) // abs(denominator)
    return quotient if (numerator >= 0) == (denominator >= 0) else -quotient


def scale_down(height, factor):
    return height * height * factor // SCALE_FACTOR_DIVISOR


def average_weight(height):
    return scale_down(height, AVERAGE_WEIGHT_FACTOR)


def daily_calories(height):
    return scale_down(height, DAILY_CALORIE_FACTOR)


def obesity_degree(height, weight):
    """Percent above the reference weight; None where that weight is 0."""
    reference = scale_down(height, REFERENCE_WEIGHT_FACTOR)
    return None if reference == 0 else truncated_division((weight - reference) * 100, reference)


# --- The screens.

TITLE = "ミロカンテ・ヨルスバ「β版」"

banner = (line_feeds(6)
          + spaces(28) + rule(31) + line_feeds(1)
          + spaces(28) + "*" + spaces(29) + "*" + line_feeds(1)
          + spaces(28) + "* " + TITLE + "*" + line_feeds(1)
          + spaces(28) + "*" + spaces(29) + "*" + line_feeds(1)
          + spaces(28) + rule(31) + line_feeds(2))

start_question = (spaces(2) + "起動させますか？" + spaces(2) + line_feeds(2)
                  + spaces(2) + "続行なら「1」を終了なら「00」を入力してください。" + line_feeds(1))

# The menu's labels, by their codes.
MENU_LABELS = {1: "1. 平均体重を求める", 2: "2.一日の消費カロリーを求める", 3: "3. 肥満度を求める",
               11: "11. バージョン情報", 22: "22.このソフトについて", 0: "00.アプリケーションの終了"}

menu = (spaces(2) + "＜下の項目から番号を選んでください。＞" + line_feeds(1)
        + rule(74) + line_feeds(1)
        + spaces(7) + MENU_LABELS[1] + spaces(1) + IDEOGRAPHIC_SPACE + spaces(3) + MENU_LABELS[2]
        + line_feeds(1)
        + spaces(7) + MENU_LABELS[3] + line_feeds(2)
        + spaces(7) + MENU_LABELS[11] + spaces(7) + MENU_LABELS[22] + spaces(6) + line_feeds(2)
        + spaces(7) + MENU_LABELS[0] + line_feeds(1)
        + rule(74) + line_feeds(1)
        + line_feeds(10))

quit_text = "アプリケーションを終了します。" + line_feeds(1)
declined_text = "アプリケーションを終了しました。" + line_feeds(1)
not_a_number_hint = "半角の整数で入力してください。" + line_feeds(1)


def continue_prompt(line_feed_count):
    return "引き続き作業を続けます。「1」を押してください" + line_feeds(line_feed_count)


version = (line_feeds(6) + spaces(17) + TITLE + "Ver" + VERSION + line_feeds(1)
           + spaces(15) + rule(41, "_") + line_feeds(1) + line_feeds(10))

about = (spaces(5) + rule(51, "_") + line_feeds(2)
         + spaces(5) + "この度は『ミロカンテ・ヨルスバ』をDLしていただき" + line_feeds(1)
         + spaces(5) + "誠にありがとうございます。現在このプログラムはβ版" + line_feeds(1)
         + spaces(5) + "であり、まだ未発達の点がいくつもありますがこれから" + line_feeds(1)
         + spaces(5) + "これから改良を重ねていくつもりですのでのでご了承く" + line_feeds(1)
         + spaces(5) + "ださい。ますようよろしくお願いいたします。" + line_feeds(1)
         + spaces(5) + rule(52, "_") + line_feeds(3)
         + spaces(15) + "product by pelgrista58" + line_feeds(9))

height_prompt = "身長を入力してください。" + line_feeds(4)
obesity_height_prompt = "身長を入力してください。" + line_feeds(3)
weight_prompt = "体重を入力してください。" + line_feeds(3)


def box(indent, width, row):
    """A result box: its rule, the row, the rule again, then the gap."""
    return (spaces(indent) + rule(width) + line_feeds(1) + row + line_feeds(1)
            + spaces(indent) + rule(width) + line_feeds(12))


def average_weight_box(kilograms):
    return box(24, 30, IDEOGRAPHIC_SPACE * 7 + spaces(10) + f"*平均体重はおよそ {kilograms} kgです。*")


def daily_calories_box(kilocalories):
    return box(24, 49, spaces(24) + f"* 一日の基本的な消費カロリーは約 {kilocalories} Kcalです。*")


def obesity_box(percent):
    row = (f"*あなたの肥満度は約 {percent} ％です。*" if percent is not None
           else "*身長が低すぎて求められません。*")
    return box(28, 32, spaces(28) + row)


# --- Whole items: what the program writes from the item's code to its
# continue prompt.

def average_weight_item(height):
    return height_prompt + average_weight_box(average_weight(height)) + continue_prompt(2)


def daily_calories_item(height):
    return height_prompt + daily_calories_box(daily_calories(height)) + continue_prompt(2)


def obesity_item(height, weight):
    return (obesity_height_prompt + weight_prompt + obesity_box(obesity_degree(height, weight))
            + continue_prompt(2))


version_item = version + continue_prompt(5)
about_item = about + continue_prompt(3)

# The colours of the coloured screens, as ANSI foreground numbers.
CYAN = 36
DARK_YELLOW = 33


# The lines of the coloured screens, each with the colour it is shown in.
COLOURED_LINES = {line.strip(): colour for colour, screen in ((CYAN, about), (DARK_YELLOW, version))
                  for line in screen.splitlines() if line.strip()}


def plain(colour, screen):
    return screen


# Steps of a session from the menu: what is typed (None for nothing), then
# what must have appeared before the next answer.

def average_weight_steps(height):
    return [("1", height_prompt),
            (str(height), average_weight_box(average_weight(height)) + continue_prompt(2))]


def daily_calories_steps(height):
    return [("2", height_prompt),
            (str(height), daily_calories_box(daily_calories(height)) + continue_prompt(2))]


def obesity_steps(height, weight):
    return [("3", obesity_height_prompt), (str(height), weight_prompt),
            (str(weight), obesity_box(obesity_degree(height, weight)) + continue_prompt(2))]


def every_screen_steps(in_colour=plain):
    """A session through every screen, an answer at a time.
    `in_colour(colour, screen)` writes a coloured screen as it is shown."""
    back = ("1", menu)
    return [(None, in_colour(CYAN, banner) + start_question),
            ("1", menu), ("11", in_colour(DARK_YELLOW, version) + continue_prompt(5)),
            back, ("22", in_colour(CYAN, about) + continue_prompt(3)),
            back, *average_weight_steps(170),
            back, *daily_calories_steps(160),
            back, *obesity_steps(170, 65),
            back, ("0", quit_text)]


# The session that tools/screen_pictures.py draws the pictures of
# docs/screens/ from. Each step: what is typed (None for nothing), what the
# output then ends with once the program waits again (a part of a screen
# above, after the echo of the answer and before any colour), and the
# picture it makes (None for none).
PICTURE_STEPS = [
    (None, start_question, "title"),
    ("1", menu, "menu"),
    ("1", height_prompt, None),
    ("170", average_weight_box(average_weight(170)) + continue_prompt(2),
     "average_weight"),
    ("1", menu, None),
    ("2", height_prompt, None),
    ("170", daily_calories_box(daily_calories(170)) + continue_prompt(2),
     "daily_calories"),
    ("1", menu, None),
    ("3", obesity_height_prompt, None),
    ("170", weight_prompt, None),
    ("65", obesity_box(obesity_degree(170, 65)) + continue_prompt(2),
     "obesity_degree"),
    ("1", menu, None),
    ("11", continue_prompt(5), "version"),
    ("1", menu, None),
    ("22", continue_prompt(3), "about"),
    ("1", menu, None),
    ("0", quit_text, "quit"),
]


# The model's screens by name, for a failure to say where the line it
# expected comes from; a result box with its number as any number.
NAMED_SCREENS = {
    "banner": banner, "start_question": start_question, "menu": menu, "quit_text": quit_text,
    "declined_text": declined_text, "not_a_number_hint": not_a_number_hint,
    "continue_prompt": continue_prompt(1), "version": version, "about": about,
    "height_prompt": height_prompt, "weight_prompt": weight_prompt,
    "average_weight_box": average_weight_box(0), "daily_calories_box": daily_calories_box(0),
    "obesity_box": obesity_box(0)}


def screens_holding(line):
    """The names of the model's screens that hold `line` (its blanks at
    either end and its numbers aside)."""
    def bare(text):
        return re.sub(r"-?[0-9]+", "#", text.strip())
    wanted = bare(line)
    if not wanted:
        return []
    return [name for name, screen in NAMED_SCREENS.items()
            if any(bare(row) == wanted for row in screen.splitlines())]


def menu_round_steps():
    """From the menu, every item once but the quitting, and back to the
    menu after each: every_screen_steps' middle."""
    return every_screen_steps()[2:-1]


def coloured_round_steps():
    """From the menu, the two coloured screens (about, then version), each
    answered back to the menu."""
    return [("22", about_item), ("1", menu), ("11", version_item), ("1", menu)]


def answers(steps, after=" "):
    """What `steps` type, each answer followed by `after`: with a space, a
    whole round typed as one line."""
    return "".join(typed + after for typed, _ in steps if typed is not None)


def menu_choices(steps):
    """The codes a session of `steps` types at the menu."""
    return [int(typed) for (_, shown), (typed, _) in zip(steps, steps[1:])
            if shown.endswith(menu)]

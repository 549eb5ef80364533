"""The tests' own model of the program: every screen as the program must
write it, transcribed on its own from the layout (counts of spaces,
asterisks, underscores and line feeds), apart from the C++ sources; the
arithmetic with its constants; the menu's items, each once (ITEMS); and the
sessions made from them that visit every screen. The other tests take their
screens, numbers and items from here."""

import dataclasses
import pathlib
import re
import typing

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


@dataclasses.dataclass(frozen=True)
class Box:
    """A result box of `indent` spaces and `width` asterisks around the row
    that `row(number)` writes, which ends where the rule does for each of
    the numbers `lined_up` (None: the row it writes without a number)."""
    indent: int
    width: int
    row: typing.Callable
    lined_up: tuple

    def drawn(self, number):
        return box(self.indent, self.width, self.row(number))


AVERAGE_WEIGHT_BOX = Box(24, 30, lambda kilograms: (IDEOGRAPHIC_SPACE * 7 + spaces(10)
                                                    + f"*平均体重はおよそ {kilograms} kgです。*"),
                         lined_up=(60,))
DAILY_CALORIES_BOX = Box(24, 49, lambda kilocalories: (
    spaces(24) + f"* 一日の基本的な消費カロリーは約 {kilocalories} Kcalです。*"), lined_up=(1907,))
OBESITY_BOX = Box(28, 32, lambda percent: spaces(28) + (
    f"*あなたの肥満度は約 {percent} ％です。*" if percent is not None
    else "*身長が低すぎて求められません。*"), lined_up=(22, None))


def average_weight_box(kilograms):
    return AVERAGE_WEIGHT_BOX.drawn(kilograms)


def daily_calories_box(kilocalories):
    return DAILY_CALORIES_BOX.drawn(kilocalories)


def obesity_box(percent):
    return OBESITY_BOX.drawn(percent)


# The colours of the coloured screens, as ANSI foreground numbers, by the
# program's names for them.
CYAN = 36
DARK_YELLOW = 33
BANNER_COLOUR = CYAN
VERSION_COLOUR = DARK_YELLOW
ABOUT_COLOUR = CYAN


def plain(colour, screen):
    return screen


# Steps from the menu: what is typed (None for nothing), then what must have
# appeared before the next answer. `in_colour(colour, screen)` writes a
# coloured screen as it is shown.

def average_weight_steps(height, in_colour=plain):
    return [("1", height_prompt),
            (str(height), average_weight_box(average_weight(height)) + continue_prompt(2))]


def daily_calories_steps(height, in_colour=plain):
    return [("2", height_prompt),
            (str(height), daily_calories_box(daily_calories(height)) + continue_prompt(2))]


def obesity_steps(height, weight, in_colour=plain):
    return [("3", obesity_height_prompt), (str(height), weight_prompt),
            (str(weight), obesity_box(obesity_degree(height, weight)) + continue_prompt(2))]


def version_steps(in_colour=plain):
    return [("11", in_colour(VERSION_COLOUR, version) + continue_prompt(5))]


def about_steps(in_colour=plain):
    return [("22", in_colour(ABOUT_COLOUR, about) + continue_prompt(3))]


# --- The menu's items, each once, in the menu's order. Every test that
# visits the items, the pictures, the boxes the page is measured at and the
# colours looked for take them from here; menu_items_test checks this
# table against the program's MENU_ITEMS and says what an item lacks.

@dataclasses.dataclass(frozen=True)
class Item:
    code: int
    label: str  # as the menu shows it
    steps: typing.Callable  # steps(*figures, in_colour=plain), from the menu
    figures: tuple  # what the tour of every screen and the pictures answer
    other_figures: tuple  # what the every_item session answers
    case: str  # its own session in tests/session_cases.py
    screen: str  # the name of its screen, as NAMED_SCREENS and failures give it
    shows: str  # that screen (a result box with its number as 0)
    picture: str  # docs/screens/<picture>.svg, drawn by tools/screen_pictures.py
    colour: typing.Optional[int] = None  # the colour of `shows`, if any
    box: typing.Optional[Box] = None  # its result box, if any


ITEMS = (
    Item(1, "1. 平均体重を求める", average_weight_steps, (170,), (180,), "average_weight",
         "average_weight_box", average_weight_box(0), "average_weight", box=AVERAGE_WEIGHT_BOX),
    Item(2, "2.一日の消費カロリーを求める", daily_calories_steps, (170,), (150,), "daily_calories",
         "daily_calories_box", daily_calories_box(0), "daily_calories", box=DAILY_CALORIES_BOX),
    Item(3, "3. 肥満度を求める", obesity_steps, (170, 65), (160, 53), "obesity_degree",
         "obesity_box", obesity_box(0), "obesity_degree", box=OBESITY_BOX),
    Item(11, "11. バージョン情報", version_steps, (), (), "version_info_twice",
         "version", version, "version", colour=VERSION_COLOUR),
    Item(22, "22.このソフトについて", about_steps, (), (), "about",
         "about", about, "about", colour=ABOUT_COLOUR),
)
# Quitting, the menu's last row: an item with no screen.
MENU_QUIT = 0
QUIT_LABEL = "00.アプリケーションの終了"

# The menu's labels, by their codes.
MENU_LABELS = {**{item.code: item.label for item in ITEMS}, MENU_QUIT: QUIT_LABEL}


def label_of(code):
    return MENU_LABELS[code]


def item_of(code):
    return next(item for item in ITEMS if item.code == code)


menu = (spaces(2) + "＜下の項目から番号を選んでください。＞" + line_feeds(1)
        + rule(74) + line_feeds(1)
        + spaces(7) + label_of(1) + spaces(1) + IDEOGRAPHIC_SPACE + spaces(3) + label_of(2)
        + line_feeds(1)
        + spaces(7) + label_of(3) + line_feeds(2)
        + spaces(7) + label_of(11) + spaces(7) + label_of(22) + spaces(6) + line_feeds(2)
        + spaces(7) + label_of(0) + line_feeds(1)
        + rule(74) + line_feeds(1)
        + line_feeds(10))


def item_shown(item, *figures, in_colour=plain):
    """What the program writes for `item` from its code to its continue
    prompt, answered with `figures`."""
    return "".join(shown for _, shown in item.steps(*figures, in_colour=in_colour))


# --- Whole items: what the program writes from the item's code to its
# continue prompt.

def average_weight_item(height):
    return item_shown(item_of(1), height)


def daily_calories_item(height):
    return item_shown(item_of(2), height)


def obesity_item(height, weight):
    return item_shown(item_of(3), height, weight)


version_item = item_shown(item_of(11))
about_item = item_shown(item_of(22))


# The lines of the coloured screens, each with the colour it is shown in.
COLOURED_SCREENS = ((BANNER_COLOUR, banner), *((item.colour, item.shows) for item in ITEMS if item.colour))
COLOURED_LINES = {line.strip(): colour for colour, screen in COLOURED_SCREENS
                  for line in screen.splitlines() if line.strip()}


def every_screen_steps(in_colour=plain):
    """A session through every screen, an answer at a time: every item in
    the menu's order, answered with its `figures`, and back to the menu."""
    back = ("1", menu)
    steps = [(None, in_colour(BANNER_COLOUR, banner) + start_question), ("1", menu)]
    for item in ITEMS:
        steps += [*item.steps(*item.figures, in_colour=in_colour), back]
    return steps + [("0", quit_text)]


def nothing(colour, screen):
    return ""


def picture_steps():
    """The session that tools/screen_pictures.py draws the pictures of
    docs/screens/ from: every_screen_steps' own. Each step: what is typed
    (None for nothing), what the output then ends with once the program
    waits again (a part of a screen above, after the echo of the answer and
    before any colour), and the picture it makes (None for none)."""
    steps = [(None, start_question, "title"), ("1", menu, "menu")]
    for item in ITEMS:
        *before, (typed, last) = item.steps(*item.figures, in_colour=nothing)
        steps += [(*step, None) for step in before]
        steps += [(typed, last, item.picture), ("1", menu, None)]
    return steps + [("0", quit_text, "quit")]


PICTURE_STEPS = picture_steps()


# The model's screens by name, for a failure to say where the line it
# expected comes from; a result box with each of its rows, its number as any
# number.
NAMED_SCREENS = {
    "banner": banner, "start_question": start_question, "menu": menu, "quit_text": quit_text,
    "declined_text": declined_text, "not_a_number_hint": not_a_number_hint,
    "continue_prompt": continue_prompt(1), "height_prompt": height_prompt,
    "weight_prompt": weight_prompt,
    **{item.screen: item.shows + "".join(item.box.drawn(number) for number in item.box.lined_up)
       if item.box else item.shows for item in ITEMS}}


def bare(line):
    """`line` as screens are compared whatever their numbers: without its
    blanks at either end, each number as #."""
    return re.sub(r"-?[0-9]+", "#", line.strip())


def bare_lines(screen):
    """The lines of `screen` that hold anything, bare."""
    return [bare(line) for line in screen.splitlines() if line.strip()]


def screens_holding(line):
    """The names of the model's screens that hold `line` (its blanks at
    either end and its numbers aside)."""
    wanted = bare(line)
    if not wanted:
        return []
    return [name for name, screen in NAMED_SCREENS.items() if wanted in bare_lines(screen)]


def menu_round_steps():
    """From the menu, every item once but the quitting, and back to the
    menu after each: every_screen_steps' middle."""
    return every_screen_steps()[2:-1]


def coloured_round_steps():
    """From the menu, each item shown in a colour, answered back to the
    menu."""
    return [step for item in ITEMS if item.colour
            for step in (*item.steps(*item.figures), ("1", menu))]


def answers(steps, after=" "):
    """What `steps` type, each answer followed by `after`: with a space, a
    whole round typed as one line."""
    return "".join(typed + after for typed, _ in steps if typed is not None)


def menu_choices(steps):
    """The codes a session of `steps` types at the menu."""
    return [int(typed) for (_, shown), (typed, _) in zip(steps, steps[1:])
            if shown.endswith(menu)]

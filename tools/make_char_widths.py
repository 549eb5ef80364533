#!/usr/bin/python3
"""Writes web/char_widths.js: how many columns each character takes on a
Japanese console, from the Unicode data of the Python that runs this.

    tools/make_char_widths.py [--check] OUT

Two columns: East Asian Wide and Full-width, and East Asian Ambiguous (β,
○, ①, Cyrillic, box drawing...), which a Japanese console draws wide and
the program's screens are laid out for. No column: combining marks, format
characters (joiners, variation selectors) and emoji skin tones, which
change the character before them. One column: all else. Apart: the format
characters that draw nothing whatever they follow (a zero-width space, a
soft hyphen, direction marks), which the page never sends; not the joiner
and the tags that are part of an emoji. With --check, says whether OUT is
what would be written, and writes nothing."""
import argparse
import sys
import unicodedata

# UAX #11: unassigned code points of these blocks are wide all the same.
WIDE_BY_DEFAULT = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD),
                   (0x30000, 0x3FFFD)]
SKIN_TONES = (0x1F3FB, 0x1F3FF)
HANGUL_VOWELS_AND_FINALS = (0x1160, 0x11FF)
SOFT_HYPHEN = 0xAD
# Format characters that are part of the character they follow: the
# zero-width joiner of emoji sequences and the tags of a subdivision's flag.
JOINING_FORMATS = [(0x200D, 0x200D), (0xE0020, 0xE007F)]


def columns(code):
    character = chr(code)
    category = unicodedata.category(character)
    if (code != SOFT_HYPHEN and category in ("Mn", "Me", "Cf")) or \
            SKIN_TONES[0] <= code <= SKIN_TONES[1] or \
            HANGUL_VOWELS_AND_FINALS[0] <= code <= HANGUL_VOWELS_AND_FINALS[1]:
        return 0
    if unicodedata.east_asian_width(character) in ("W", "F", "A") or \
            any(first <= code <= last for first, last in WIDE_BY_DEFAULT):
        return 2
    return 1


def draws_nothing(code):
    return unicodedata.category(chr(code)) == "Cf" and \
        not any(first <= code <= last for first, last in JOINING_FORMATS)


def ranges_of(kind):
    found, start = [], None
    for code in range(0x110000 + 1):
        inside = code <= 0x10FFFF and kind(code)
        if inside and start is None:
            start = code
        elif not inside and start is not None:
            found.append((start, code - 1))
            start = None
    return found


DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz"


def base36(number):
    digits = ""
    while True:
        digits = DIGITS[number % 36] + digits
        number //= 36
        if number == 0:
            return digits


def packed(ranges):
    """Each run as its distance from the end of the one before, then "-" and
    its length less one where it is longer than one, in base 36: a sixth of
    the size of a list of numbers."""
    runs, last = [], 0
    for first, final in ranges:
        runs.append(base36(first - last) + (f"-{base36(final - first)}" if final > first else ""))
        last = final
    return ",".join(runs)


def as_javascript(name, ranges):
    text = packed(ranges)
    lines = [text[at:at + 90] for at in range(0, len(text), 90)]
    return f"export const {name} =\n" + " +\n".join(f'  "{line}"' for line in lines) + ";\n"


def contents():
    return ("// How many columns a character takes on a Japanese console: written by\n"
            "// tools/make_char_widths.py from the Unicode data, not by hand.\n"
            f'export const UNICODE_VERSION = "{unicodedata.unidata_version}";\n'
            "// Runs of code points: each its distance from the end of the run before,\n"
            "// then \"-\" and its length less one where longer than one, in base 36.\n"
            + as_javascript("TWO_COLUMNS", ranges_of(lambda code: columns(code) == 2))
            + as_javascript("NO_COLUMN", ranges_of(lambda code: columns(code) == 0))
            + as_javascript("DRAWS_NOTHING", ranges_of(draws_nothing)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    wanted = contents()
    if args.check:
        with open(args.out, encoding="utf-8") as written:
            if written.read() != wanted:
                print(f"{args.out} is not what tools/make_char_widths.py writes: run it again")
                return 1
        return 0
    with open(args.out, "w", encoding="utf-8") as out:
        out.write(wanted)
    return 0


if __name__ == "__main__":
    sys.exit(main())

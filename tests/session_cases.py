"""The scripted sessions: for each case, what is typed and every screen the
program must write in answer, all made from the model in expected_screens.py,
so that a change of a screen is made there once and every case follows."""
import expected_screens as screens
from expected_screens import (about_item, answers, average_weight_item, banner,
                              daily_calories_item, declined_text, item_shown, menu,
                              not_a_number_hint, obesity_item, quit_text, start_question,
                              version_item)

START = banner + start_question
LARGEST, SMALLEST = 2**31 - 1, -2**31


def start_cases():
    again = START + not_a_number_hint + start_question + menu + quit_text
    return {
        "start_quit_0": ("0\n", START + quit_text),
        "start_quit_00": ("00\n", START + quit_text),
        "start_declined_2": ("2\n", START + declined_text),
        "start_declined_minus_1": ("-1\n", START + declined_text),
        "start_declined_11": ("11\n", START + declined_text),
        "start_end_of_input": ("", START + quit_text),
        "start_junk_then_go": ("abc\n\n  +1\n0\n", again),
        "start_sign_without_digit": ("-\n1\n00\n", again),
        "start_full_width_digit": ("１\n1\n0\n", again),
    }


# The codes beside the menu's own that are none of them (a new item's code
# is then no longer typed as unknown), and a negative one.
UNKNOWN_CODES = sorted({code + step for code in screens.MENU_LABELS for step in (-1, 1)}
                       - set(screens.MENU_LABELS) | {-3})


def menu_cases():
    hint_then_menu = not_a_number_hint + menu
    return {
        "menu_unknown_codes": ("1\n" + "".join(f"{code}\n" for code in UNKNOWN_CODES) + "00\n",
                               START + menu * (len(UNKNOWN_CODES) + 1) + quit_text),
        "menu_junk": ("1\nxyz 1\n12abc\n0\n",
                      START + menu + hint_then_menu + menu + hint_then_menu + quit_text),
        "menu_end_of_input": ("1\n", START + menu + quit_text),
        "menu_out_of_range": ("1\n2147483648\n-2147483649\n99999999999999999999\n0\n",
                              START + menu + hint_then_menu * 3 + quit_text),
    }


def measure_cases():
    def items(*shown):
        return START + menu + "".join(item + menu for item in shown) + quit_text
    return {
        "average_weight": ("1\n1\n170\n1\n1\n69\n7\n1\n0\n1\n0\n0\n",
                           items(average_weight_item(170), average_weight_item(69),
                                 average_weight_item(7))),
        "average_weight_same_line": ("1\n1 170\n1\n0\n", items(average_weight_item(170))),
        "average_weight_wide_results": (
            f"1\n1\n10000\n1\n1\n{LARGEST}\n1\n1\n{SMALLEST}\n1\n0\n",
            items(average_weight_item(10000), average_weight_item(LARGEST),
                  average_weight_item(SMALLEST))),
        "daily_calories": ("1\n2\n160\n1\n2\n-170\n1\n2\n1803\n1\n2\n1804\n1\n0\n",
                           items(daily_calories_item(160), daily_calories_item(-170),
                                 daily_calories_item(1803), daily_calories_item(1804))),
        "obesity_degree": ("1\n3\n170\n70\n1\n3\n170\n50\n1\n3 170 0 1\n0\n",
                           items(obesity_item(170, 70), obesity_item(170, 50),
                                 obesity_item(170, 0))),
        "obesity_zero_reference": ("1\n3\n22\n60\n1\n3\n-22\n60\n1\n0\n",
                                   items(obesity_item(22, 60), obesity_item(-22, 60))),
        "version_info_twice": ("1\n11\n1\n11\n1\n0\n", items(version_item, version_item)),
        "about": ("1\n22\n1\n0\n", items(about_item)),
        # Every item of the model's ITEMS, with its other figures.
        "every_item": ("1\n" + "".join(answers(item.steps(*item.other_figures), "\n") + "1\n"
                                       for item in screens.ITEMS) + "0\n",
                       items(*(item_shown(item, *item.other_figures) for item in screens.ITEMS))),
    }


def dropped_line_cases():
    hint = not_a_number_hint
    weight_box = screens.obesity_box(screens.obesity_degree(170, 70))
    return {
        "height_and_weight_junk": (
            "1\n1\nabc\n170\n1\n3\n１７０\n170\nkg\n70\n1\n0\n",
            START + menu + screens.height_prompt + hint + average_weight_item(170) + menu
            + screens.obesity_height_prompt + hint + screens.obesity_height_prompt
            + screens.weight_prompt + hint + screens.weight_prompt + weight_box
            + screens.continue_prompt(2) + menu + quit_text),
        "height_end_of_input": ("1\n1\n", START + menu + screens.height_prompt + quit_text),
        "weight_end_of_input": ("1\n3\n170\n", START + menu + screens.obesity_height_prompt
                                + screens.weight_prompt + quit_text),
        "continue_any_answer": (
            "1\n1\n170\n9\n1\n170\nnope\n1\n1\n170\n-5\n0\n",
            START + menu + average_weight_item(170) + menu + average_weight_item(170) + hint
            + screens.continue_prompt(2) + menu + average_weight_item(170) + menu + quit_text),
        # What a number leaves on its line is read by the next prompt: a hint,
        # and the same prompt again.
        "continue_leftover_decimal": ("1\n1\n170.5\n1\n0\n",
                                      START + menu + average_weight_item(170) + hint
                                      + screens.continue_prompt(2) + menu + quit_text),
        "weight_leftover_decimal": (
            "1\n3\n158.3\n52\n1\n0\n",
            START + menu + screens.obesity_height_prompt + screens.weight_prompt + hint
            + screens.weight_prompt + screens.obesity_box(screens.obesity_degree(158, 52))
            + screens.continue_prompt(2) + menu + quit_text),
        # Lines ended by CR alone: a dropped line ends at its CR.
        "cr_line_ends": ("1\rabc\r3\r170\r65\r1\r0\r",
                         START + menu + hint + menu + obesity_item(170, 65) + menu + quit_text),
        "continue_end_of_input": ("1\n2\n170\n",
                                  START + menu + daily_calories_item(170) + quit_text),
    }


def windows_cases():
    """Only where standard input is a Windows text stream: Ctrl+Z ends it."""
    return {"ctrl_z_ends_input": ("1\n\x1a\n0\n", START + menu + quit_text)}


def cases():
    """Every case, by name: (what is typed, what the program writes)."""
    return {**start_cases(), **menu_cases(), **measure_cases(), **dropped_line_cases()}

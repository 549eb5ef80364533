"""Writes the scripted sessions: each case's typed input and the screens it must
produce. Run it again after changing a case or a screen:
    python3 tests/sessions/write_cases.py tests/sessions
With --check it writes nothing and fails when the files there are not what it
would write, so that the case files cannot drift from this table."""
import sys, os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from expected_screens import *
check = '--check' in sys.argv[1:]
out = [a for a in sys.argv[1:] if a != '--check'][0]
banner_and_start = banner + start_question
def average_weight_item(n): return height_prompt + average_weight_box(n) + continue_prompt(2)
def daily_calories_item(n): return height_prompt + daily_calories_box(n) + continue_prompt(2)
def obesity_item(n): return obesity_height_prompt + weight_prompt + obesity_box(n) + continue_prompt(2)
version_item = version + continue_prompt(5)
about_item = about + continue_prompt(3)
cases = {
 'start_quit_0': ('0\n', banner_and_start + quit_text),
 'start_quit_00': ('00\n', banner_and_start + quit_text),
 'start_declined_2': ('2\n', banner_and_start + declined_text),
 'start_declined_minus_1': ('-1\n', banner_and_start + declined_text),
 'start_declined_11': ('11\n', banner_and_start + declined_text),
 'start_end_of_input': ('', banner_and_start + quit_text),
 'start_junk_then_go': ('abc\n\n  +1\n0\n', banner_and_start + not_a_number_hint + start_question + menu + quit_text),
 'start_sign_without_digit': ('-\n1\n00\n', banner_and_start + not_a_number_hint + start_question + menu + quit_text),
 'start_full_width_digit': ('１\n1\n0\n', banner_and_start + not_a_number_hint + start_question + menu + quit_text),
 'menu_unknown_codes': ('1\n4\n10\n12\n21\n23\n-3\n00\n', banner_and_start + menu*7 + quit_text),
 'menu_junk': ('1\nxyz 1\n12abc\n0\n', banner_and_start + menu + not_a_number_hint + menu + menu + not_a_number_hint + menu + quit_text),
 'menu_end_of_input': ('1\n', banner_and_start + menu + quit_text),
 'menu_out_of_range': ('1\n2147483648\n-2147483649\n99999999999999999999\n0\n', banner_and_start + menu + (not_a_number_hint + menu)*3 + quit_text),
 'average_weight': ('1\n1\n170\n1\n1\n69\n7\n1\n0\n1\n0\n0\n', banner_and_start + menu + average_weight_item(60) + menu + average_weight_item(9) + menu + average_weight_item(0) + menu + quit_text),
 'average_weight_same_line': ('1\n1 170\n1\n0\n', banner_and_start + menu + average_weight_item(60) + menu + quit_text),
 'average_weight_wide_results': ('1\n1\n10000\n1\n1\n2147483647\n1\n1\n-2147483648\n1\n0\n',
     banner_and_start + menu + average_weight_item(210000) + menu + average_weight_item(2147483647**2*21//10000) + menu + average_weight_item(2147483648**2*21//10000) + menu + quit_text),
 'daily_calories': ('1\n2\n160\n1\n2\n-170\n1\n2\n1803\n1\n2\n1804\n1\n0\n',
     banner_and_start + menu + daily_calories_item(1689) + menu + daily_calories_item(1907) + menu + daily_calories_item(214553) + menu + daily_calories_item(214791) + menu + quit_text),
 'obesity_degree': ('1\n3\n170\n70\n1\n3\n170\n50\n1\n3 170 0 1\n0\n',
     banner_and_start + menu + obesity_item(22) + menu + obesity_item(-12) + menu + obesity_item(-100) + menu + quit_text),
 'obesity_zero_reference': ('1\n3\n22\n60\n1\n3\n-22\n60\n1\n0\n', banner_and_start + menu + obesity_item(None) + menu + obesity_item(None) + menu + quit_text),
 'height_and_weight_junk': ('1\n1\nabc\n170\n1\n3\n１７０\n170\nkg\n70\n1\n0\n',
     banner_and_start + menu + height_prompt + not_a_number_hint + average_weight_item(60) + menu + obesity_height_prompt + not_a_number_hint + obesity_height_prompt + weight_prompt + not_a_number_hint + weight_prompt + obesity_box(22) + continue_prompt(2) + menu + quit_text),
 'height_end_of_input': ('1\n1\n', banner_and_start + menu + height_prompt + quit_text),
 'weight_end_of_input': ('1\n3\n170\n', banner_and_start + menu + obesity_height_prompt + weight_prompt + quit_text),
 'continue_any_answer': ('1\n1\n170\n9\n1\n170\nnope\n1\n1\n170\n-5\n0\n',
     banner_and_start + menu + average_weight_item(60) + menu + average_weight_item(60) + not_a_number_hint + continue_prompt(2) + menu + average_weight_item(60) + menu + quit_text),
 # What a number leaves on its line is read by the next prompt: a hint, and
 # the same prompt again.
 'continue_leftover_decimal': ('1\n1\n170.5\n1\n0\n', banner_and_start + menu + average_weight_item(60) + not_a_number_hint + continue_prompt(2) + menu + quit_text),
 'weight_leftover_decimal': ('1\n3\n158.3\n52\n1\n0\n',
     banner_and_start + menu + obesity_height_prompt + weight_prompt + not_a_number_hint + weight_prompt + obesity_box(6) + continue_prompt(2) + menu + quit_text),
 # Lines ended by CR alone: a dropped line ends at its CR.
 'cr_line_ends': ('1\rabc\r3\r170\r65\r1\r0\r', banner_and_start + menu + not_a_number_hint + menu + obesity_item(14) + menu + quit_text),
 'continue_end_of_input': ('1\n2\n170\n', banner_and_start + menu + daily_calories_item(1907) + quit_text),
 'version_info_twice': ('1\n11\n1\n11\n1\n0\n', banner_and_start + menu + version_item + menu + version_item + menu + quit_text),
 'about': ('1\n22\n1\n0\n', banner_and_start + menu + about_item + menu + quit_text),
 'every_item': ('1\n1\n180\n1\n2\n150\n1\n3\n160\n53\n1\n11\n1\n22\n1\n0\n',
     banner_and_start + menu + average_weight_item(68) + menu + daily_calories_item(1485) + menu + obesity_item(3) + menu + version_item + menu + about_item + menu + quit_text),
}
# Only where standard input is a Windows text stream: Ctrl+Z ends the input.
windows_cases = {
 'ctrl_z_ends_input': ('1\n\x1a\n0\n', banner_and_start + menu + quit_text),
}
files = {}
for name, (inp, exp) in list(cases.items()) + [('windows/' + k, v) for k, v in windows_cases.items()]:
    files[name + '.input'], files[name + '.expected'] = inp, exp
if check:
    import glob
    present = {os.path.relpath(p, out) for p in glob.glob(os.path.join(out, '**', '*.*'), recursive=True)
               if p.endswith(('.input', '.expected'))}
    stale = sorted(n for n, text in files.items()
                   if n not in present or open(os.path.join(out, n), encoding='utf-8', newline='').read() != text)
    stale += sorted(present - set(files))
    for name in stale:
        print(f'{name} is not what write_cases.py writes; run it again')
    sys.exit(1 if stale else 0)
for name, text in files.items():
    os.makedirs(os.path.join(out, os.path.dirname(name)), exist_ok=True)
    with open(os.path.join(out, name), 'w', encoding='utf-8', newline='') as f: f.write(text)
print(len(cases))

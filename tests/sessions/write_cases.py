"""Writes the scripted sessions: each case's typed input and the screens it must
produce. Run it again after changing a case: python3 tests/sessions/write_cases.py tests/sessions"""
import sys, os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from expected_screens import *
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
H = banner + start
M = menu
def item_avg(n): return height4 + avg_box(n) + cont(2)
def item_cal(n): return height4 + cal_box(n) + cont(2)
def item_ob(n): return height3 + weight3 + ob_box(n) + cont(2)
ver = version + cont(5)
ab = about + cont(3)
cases = {
 'start_quit_0': ('0\n', H + E1),
 'start_quit_00': ('00\n', H + E1),
 'start_declined_2': ('2\n', H + E2),
 'start_declined_minus_1': ('-1\n', H + E2),
 'start_declined_11': ('11\n', H + E2),
 'start_end_of_input': ('', H + E1),
 'start_junk_then_go': ('abc\n\n  +1\n0\n', H + hint + start + M + E1),
 'start_sign_without_digit': ('-\n1\n00\n', H + hint + start + M + E1),
 'start_full_width_digit': ('１\n1\n0\n', H + hint + start + M + E1),
 'menu_unknown_codes': ('1\n4\n10\n12\n21\n23\n-3\n00\n', H + M*7 + E1),
 'menu_junk': ('1\nxyz 1\n12abc\n0\n', H + M + hint + M + M + hint + M + E1),
 'menu_end_of_input': ('1\n', H + M + E1),
 'menu_out_of_range': ('1\n2147483648\n-2147483649\n99999999999999999999\n0\n', H + M + (hint + M)*3 + E1),
 'average_weight': ('1\n1\n170\n1\n1\n69\n7\n1\n0\n1\n0\n0\n', H + M + item_avg(60) + M + item_avg(9) + M + item_avg(0) + M + E1),
 'average_weight_same_line': ('1\n1 170\n1\n0\n', H + M + item_avg(60) + M + E1),
 'average_weight_wide_results': ('1\n1\n10000\n1\n1\n2147483647\n1\n1\n-2147483648\n1\n0\n',
     H + M + item_avg(210000) + M + item_avg(2147483647**2*21//10000) + M + item_avg(2147483648**2*21//10000) + M + E1),
 'daily_calories': ('1\n2\n160\n1\n2\n-170\n1\n2\n1803\n1\n2\n1804\n1\n0\n',
     H + M + item_cal(1689) + M + item_cal(1907) + M + item_cal(214553) + M + item_cal(214791) + M + E1),
 'obesity_degree': ('1\n3\n170\n70\n1\n3\n170\n50\n1\n3 170 0 1\n0\n',
     H + M + item_ob(22) + M + item_ob(-12) + M + item_ob(-100) + M + E1),
 'obesity_zero_reference': ('1\n3\n22\n60\n1\n3\n-22\n60\n1\n0\n', H + M + item_ob(None) + M + item_ob(None) + M + E1),
 'height_and_weight_junk': ('1\n1\nabc\n170\n1\n3\n１７０\n170\nkg\n70\n1\n0\n',
     H + M + height4 + hint + item_avg(60) + M + height3 + hint + height3 + weight3 + hint + weight3 + ob_box(22) + cont(2) + M + E1),
 'height_end_of_input': ('1\n1\n', H + M + height4 + E1),
 'weight_end_of_input': ('1\n3\n170\n', H + M + height3 + weight3 + E1),
 'continue_any_answer': ('1\n1\n170\n9\n1\n170\nnope\n1\n1\n170\n-5\n0\n',
     H + M + item_avg(60) + M + item_avg(60) + hint + cont(2) + M + item_avg(60) + M + E1),
 # What a number leaves on its line is read by the next prompt: a hint, and
 # the same prompt again.
 'continue_leftover_decimal': ('1\n1\n170.5\n1\n0\n', H + M + item_avg(60) + hint + cont(2) + M + E1),
 'weight_leftover_decimal': ('1\n3\n158.3\n52\n1\n0\n',
     H + M + height3 + weight3 + hint + weight3 + ob_box(6) + cont(2) + M + E1),
 # Lines ended by CR alone: a dropped line ends at its CR.
 'cr_line_ends': ('1\rabc\r3\r170\r65\r1\r0\r', H + M + hint + M + item_ob(14) + M + E1),
 'continue_end_of_input': ('1\n2\n170\n', H + M + item_cal(1907) + E1),
 'version_info_twice': ('1\n11\n1\n11\n1\n0\n', H + M + ver + M + ver + M + E1),
 'about': ('1\n22\n1\n0\n', H + M + ab + M + E1),
 'every_item': ('1\n1\n180\n1\n2\n150\n1\n3\n160\n53\n1\n11\n1\n22\n1\n0\n',
     H + M + item_avg(68) + M + item_cal(1485) + M + item_ob(3) + M + ver + M + ab + M + E1),
}
# Only where standard input is a Windows text stream: Ctrl+Z ends the input.
windows_cases = {
 'ctrl_z_ends_input': ('1\n\x1a\n0\n', H + M + E1),
}
for name, (inp, exp) in list(cases.items()) + [('windows/' + k, v) for k, v in windows_cases.items()]:
    os.makedirs(os.path.join(out, os.path.dirname(name)), exist_ok=True)
    with open(os.path.join(out, name + '.input'), 'w', encoding='utf-8', newline='') as f: f.write(inp)
    with open(os.path.join(out, name + '.expected'), 'w', encoding='utf-8', newline='') as f: f.write(exp)
print(len(cases))

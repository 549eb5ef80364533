#!/usr/bin/env python3
"""Every scripted session through the program: its standard output byte for
byte against the screens of session_cases.py, in code page 932, which is
what the program reads and writes; nothing on standard error; status 0.

A change that breaks many cases at one line shows that line once, and
names the other cases that differ there first. --case NAME runs only the
cases named."""
import concurrent.futures
import subprocess
import sys
import unittest

import harness
import session_cases


def run(typed):
    return harness.run_program(harness.options.program, input=typed, stdout=subprocess.PIPE,
                               timeout=120)


class Sessions(unittest.TestCase):
    def test_every_case(self):
        cases = session_cases.cases()
        if harness.options.crlf:
            cases.update(session_cases.windows_cases())
        if harness.options.case:
            unknown = sorted(set(harness.options.case) - set(cases))
            self.assertEqual(unknown, [], f"no such case; the cases: {', '.join(sorted(cases))}")
            cases = {name: cases[name] for name in harness.options.case}
        # Side by side: under Wine each run takes a while.
        with concurrent.futures.ThreadPoolExecutor(harness.usable_cores()) as pool:
            runs = {name: pool.submit(run, typed.encode("cp932"))
                    for name, (typed, _) in cases.items()}
        # Each fault once, with every case it shows in: one changed line of
        # a screen fails most cases at that line.
        cases_of = {}
        for name, (_, shown) in cases.items():
            got = runs[name].result()
            expected = (shown.replace("\n", "\r\n") if harness.options.crlf
                        else shown).encode("cp932")
            faults = []  # (what groups it, what is said)
            if got.returncode != 0:
                faults.append((got.returncode, f"exit status {got.returncode}, expected 0"))
            if got.stderr:
                faults.append((got.stderr, f"standard error: {got.stderr[:400]!r}"))
            if got.stdout != expected:
                # The same line may stand at another line number in another case.
                where, lines = harness.differing_line(got.stdout, expected)
                faults.append((lines, f"output, first at this line ({name}: {where}):\n{lines}"))
            for key, fault in faults:
                cases_of.setdefault(key, (fault, []))[1].append(name)
        if cases_of:
            self.fail("\n".join(f"{len(names)} of {len(cases)} cases differ in {fault}"
                                 f"\n  cases: {', '.join(names)}"
                                 for fault, names in cases_of.values()))


if __name__ == "__main__":
    parser = harness.program_options()
    harness.windows_program_option(parser, "the cases of Ctrl+Z")
    parser.add_argument("--case", action="append",
                        help="only the case of this name (again for more): one run by name")
    sys.exit(harness.run_tests(parser))

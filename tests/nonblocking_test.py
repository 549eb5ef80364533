#!/usr/bin/env python3
"""Standard streams that a parent left non-blocking (O_NONBLOCK), as Node.js
and some shells and IDE consoles do: the program waits for them, as it waits
for blocking ones, and every byte comes out the same."""
import os
import subprocess
import sys
import threading
import time

import harness
from expected_screens import answers, menu_round_steps
from harness import wait_until, waiting_for_a_descriptor

TIMEOUT = 120
SHORT_SESSION = b"1\n1\n170\n1\n3\n170\n65\n1\n0\n"
# Tens of megabytes of screens.
LONG_SESSION = b"1\n" + (answers(menu_round_steps()) + "\n").encode() * 6000 + b"0\n"


def blocking_run(program, session):
    return harness.run_program(program, input=session, stdout=subprocess.PIPE, timeout=TIMEOUT)


def on_non_blocking_input(program, stdout):
    """The program reading a pipe left non-blocking: (it, the pipe's other end)."""
    read_end, write_end = os.pipe()
    os.set_blocking(read_end, False)
    process = subprocess.Popen(program, stdin=read_end, stdout=stdout)
    os.close(read_end)
    return process, write_end


def outcome_failures(what, status, errors, output, expected):
    """A run that must end with status 0 having written `expected`."""
    failures = []
    if status != 0:
        failures.append(f"{what}: exit status {status}, standard error {errors!r}")
    if output != expected:
        failures.append(f"{what}: {len(output)} of {len(expected)} bytes arrived; "
                        f"they end {output[-80:]!r}")
    return failures


def check_late_non_blocking_input(program):
    """The answers arrive one byte at a time, well after each prompt."""
    expected = blocking_run(program, SHORT_SESSION)
    process, write_end = on_non_blocking_input(program, subprocess.PIPE)

    def type_slowly():
        for byte in SHORT_SESSION:
            time.sleep(0.02)
            os.write(write_end, bytes([byte]))
        os.close(write_end)

    threading.Thread(target=type_slowly, daemon=True).start()
    output, errors = process.communicate(timeout=TIMEOUT)
    return outcome_failures("late non-blocking input", process.returncode, errors, output,
                            expected.stdout)


def check_idle_wait_uses_no_processor(program):
    """Waiting on a non-blocking input that stays empty for a second costs
    the program next to no processor time: it sleeps, it does not spin."""
    process, write_end = on_non_blocking_input(program, subprocess.DEVNULL)
    wait_until(lambda: waiting_for_a_descriptor(process.pid), 10)
    time.sleep(1)  # the wait whose processor time is measured
    os.write(write_end, SHORT_SESSION)
    os.close(write_end)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    used = usage.ru_utime + usage.ru_stime
    if process.returncode != 0 or used > 0.25:
        return [f"idle non-blocking input: exit status {process.returncode}, "
                f"{used:.2f} s of processor time in a wait of 1 s"]
    return []


def check_slow_non_blocking_output(program):
    """The output pipe is non-blocking and its reader starts a second late."""
    expected = blocking_run(program, LONG_SESSION)
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    process = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=write_end,
                               stderr=subprocess.PIPE)
    os.close(write_end)
    threading.Thread(target=lambda: (process.stdin.write(LONG_SESSION), process.stdin.close()),
                     daemon=True).start()
    # The reader comes only once the program has filled the pipe and waits.
    wait_until(lambda: waiting_for_a_descriptor(process.pid), 10)
    chunks = []
    while chunk := os.read(read_end, 1 << 20):
        chunks.append(chunk)
    os.close(read_end)
    process.wait(timeout=TIMEOUT)
    return outcome_failures("slow non-blocking output", process.returncode,
                            process.stderr.read(), b"".join(chunks), expected.stdout)


class NonBlocking(harness.TestCase):
    def test_late_non_blocking_input(self):
        self.assert_no_failures(check_late_non_blocking_input(harness.options.program))

    def test_idle_wait_uses_no_processor(self):
        self.assert_no_failures(check_idle_wait_uses_no_processor(harness.options.program))

    def test_slow_non_blocking_output(self):
        self.assert_no_failures(check_slow_non_blocking_output(harness.options.program))


if __name__ == "__main__":
    sys.exit(harness.run_tests(harness.program_options()))

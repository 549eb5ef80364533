#!/usr/bin/env python3
"""A terminal is left as it was found. When the terminal stops taking output
in the middle of the coloured screens and the program is interrupted or
terminated, the last colour sequence it wrote is a reset, and it still dies
of that signal, as the shell expects. Stopped by Ctrl+Z (SIGTSTP) under a
shell with job control, it resets the colour before the shell's prompt, and
after `fg` the screen goes on in its colour. A signal that the parent
ignored (`trap '' INT`, as nohup does for SIGHUP) stays ignored.

    signals_test.py [Signals.test_INT|TERM|HUP|QUIT|TSTP|held_stops|background|ignored]
                    --program build/mirokante [--seed N]
"""
import fcntl
import os
import shlex
import random
import re
import resource
import signal
import subprocess
import struct
import sys
import termios
import time

import harness
from expected_screens import COLOURED_LINES, answers, coloured_round_steps
from harness import (SGR, catches, child_of, colour_name, colour_names, colour_source, ended_or_reading,
                     is_stopped, job_control_shell, proc_status, quiet_terminal, read_until,
                     screen_lines, signal_in_mask, status_within, terminal_environment,
                     wait_until, waiting)

TRIES = 12
STOP_TRIES = 6
RESET = "\x1b[0m"
# Many coloured screens typed at once: far more output than the terminal
# holds, so the program is stopped in a write while the reader waits.
TYPED = b"1\r" + answers(coloured_round_steps()).encode() * 300 + b"\r"


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGQUIT would leave one


def sequences(shown):
    return SGR.findall(shown.decode("utf-8", "replace"))


def unread(primary):
    """The bytes the program has written to the terminal that no one has
    read yet."""
    return struct.unpack("i", fcntl.ioctl(primary, termios.FIONREAD, b"\0" * 4))[0]


def one_try(program, signal_number, chance):
    name = signal.Signals(signal_number).name
    primary, secondary = quiet_terminal()
    process = subprocess.Popen(program, stdin=secondary, stdout=secondary, stderr=secondary,
                               env=terminal_environment(), start_new_session=True,
                               preexec_fn=no_core_files)
    os.close(secondary)
    os.write(primary, TYPED)
    # The reader stops reading; the program fills the terminal and waits in
    # a write, then the signal comes a moment later. Its output is there
    # first: under qemu-user the emulator catches every signal and sleeps
    # while it starts, so that it looked caught and waiting before the
    # program had written anything.
    if not wait_until(lambda: unread(primary) > 0 and catches(process.pid, signal_number)
                      and waiting(process.pid), 10):
        process.kill()
        return f"{name}: the program never caught it while it waited to write"
    time.sleep(chance.random() * 0.05)
    process.send_signal(signal_number)
    shown = read_until(primary, lambda got: False)  # until the program has gone
    os.close(primary)
    status = status_within(process)
    if status is None:
        return f"{name}: the program did not end"
    colours = sequences(shown)
    if status != -signal_number:
        return f"{name}: exit status {status}"
    if not [colour for colour in colours if colour != "0"]:
        return f"{name}: no colour was seen in {len(shown)} bytes"
    if colours[-1] != "0":
        return f"{name}: the last colour sequence was {colours[-1]!r} after {len(shown)} bytes"
    return None


def stop_and_continue(program, chance):
    pid, primary = job_control_shell()
    try:
        os.write(primary, b"stty -echo; " + shlex.join(program).encode() + b"\r")
        os.write(primary, TYPED)
        if not wait_until(lambda: child_of(pid) is not None):
            return "SIGTSTP: the program did not start under the shell"
        child = child_of(pid)
        if not wait_until(lambda: catches(child, signal.SIGTSTP) and waiting(child)):
            return "SIGTSTP: the program never waited to write"
        time.sleep(chance.random() * 0.05)
        os.kill(child, signal.SIGTSTP)
        # The shell reports the stop and prompts again.
        stopped = read_until(primary, lambda got: b"Stopped" in got and got.endswith(b"$ "))
        os.write(primary, b"fg\r")
        # Going on, the screens come again: wait for a whole about screen.
        resumed = read_until(primary, lambda got: got.count(b"product by") >= 2)
        os.kill(child, signal.SIGKILL)
    finally:
        os.close(primary)
        os.waitpid(pid, 0)
    if b"Stopped" not in stopped:
        return f"SIGTSTP: the shell did not report the stop: {stopped[-200:]!r}"
    colours = sequences(stopped)
    if not [colour for colour in colours if colour != "0"]:
        return "SIGTSTP: no colour was seen before the stop"
    if colours[-1] != "0":
        return (f"SIGTSTP: the terminal was left in SGR {colours[-1]!r} at the shell's prompt")
    coloured_seen = 0
    for text, seen in screen_lines((stopped + resumed).decode("utf-8", "replace"))[0]:
        wanted = COLOURED_LINES.get(text.strip())
        if wanted:
            coloured_seen += 1
            if seen != {wanted}:
                return (f"SIGTSTP: after fg, {text.strip()!r} was shown in {colour_names(seen)}, "
                        f"not {colour_name(wanted)}{colour_source(text.strip())}")
    if coloured_seen == 0:
        return "SIGTSTP: no coloured line was seen"
    return None


# Longer than the handler's deadline for its own write (2 s).
HELD_SECONDS = 3


def held_stops(program):
    """Stopped at a prompt for longer than the handler's deadline, twice in
    one run, and continued by fg each time: the program stops both times,
    goes on both times (its timer put back, not left to end it with
    SIGALRM), and quits with status 0."""
    pid, primary = job_control_shell()
    failures = []
    try:
        os.write(primary, b"stty -echo; " + shlex.join(program).encode() + b"\r")
        if not wait_until(lambda: child_of(pid) is not None):
            return ["held stops: the program did not start under the shell"]
        child = child_of(pid)
        for stop in (1, 2):
            if not wait_until(lambda: catches(child, signal.SIGTSTP) and waiting(child), 10):
                failures.append(f"held stop {stop}: the program never waited for an answer")
                break
            os.kill(child, signal.SIGTSTP)
            stopped = read_until(primary, lambda got: b"Stopped" in got and got.endswith(b"$ "), 10)
            if b"Stopped" not in stopped or not is_stopped(child):
                failures.append(f"held stop {stop}: not stopped ({stopped[-120:]!r})")
                break
            time.sleep(HELD_SECONDS)
            os.write(primary, b"fg\r")
            if not wait_until(lambda: waiting(child), 10):
                failures.append(f"held stop {stop}: after fg the program is "
                                f"{proc_status(child, 'State')!r}")
                break
        os.write(primary, b"0\r")
        # The status of the job that fg brought back, once the shell prompts.
        read_until(primary, lambda got: got.endswith(b"$ "), 20)
        os.write(primary, b'echo "status $?"\r')
        ended = read_until(primary, lambda got: re.search(rb"status \d+", got) is not None, 20)
    finally:
        os.close(primary)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    status = re.search(rb"status (\d+)", ended)
    if status is None or status[1] != b"0":
        failures.append(f"held stops: the program ended with {status[0] if status else ended[-120:]!r}")
    return failures


def ended_in_the_background(program):
    """With `stty tostop`, a coloured session stopped by ^Z, sent on with
    `bg` and then killed by the shell's `kill -TERM %1` or `kill -HUP %1`
    ends: its handler writes no reset from the background, which would
    stop it for tty output."""
    failures = []
    for number in (signal.SIGTERM, signal.SIGHUP):
        pid, primary = job_control_shell()
        try:
            os.write(primary, b"stty -echo tostop; " + shlex.join(program).encode() + b"\r")
            if not wait_until(lambda: child_of(pid) is not None):
                failures.append(f"{number.name} in the background: the program did not start")
                continue
            child = child_of(pid)
            wait_until(lambda: catches(child, signal.SIGTSTP) and waiting(child), 10)
            os.kill(child, signal.SIGTSTP)
            read_until(primary, lambda got: b"Stopped" in got and got.endswith(b"$ "), 10)
            os.write(primary, b"bg\r")
            read_until(primary, lambda got: got.endswith(b"$ "), 10)
            # Sent on, it stops again as it reads the terminal from the
            # background; the shell is told of it before its next prompt.
            # Only then does its kill continue the job too: a kill while the
            # shell still takes the job for running would leave it stopped,
            # the signal pending, as a user who types faster than the shell
            # hears of the stop would.
            wait_until(lambda: proc_status(child, "State").startswith("T"), 10)
            os.write(primary, b"\r")
            read_until(primary, lambda got: b"Stopped" in got and got.endswith(b"$ "), 10)
            # As a user would: the shell's kill, which also continues a
            # job stopped for reading the terminal.
            os.write(primary, f"kill -{number.name[3:]} %1\r".encode())
            if not wait_until(lambda: proc_status(child, "State") in ("", "Z (zombie)"), 10):
                failures.append(f"{number.name} in the background: the program is still "
                                f"{proc_status(child, 'State')!r}")
        finally:
            os.close(primary)
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    return failures


def ignored_stays_ignored(program, signal_number):
    """Started with the signal ignored, the program takes it and goes on:
    after it the about screen still comes, and the session ends normally."""
    name = signal.Signals(signal_number).name
    primary, secondary = quiet_terminal()
    command = ["sh", "-c", f"trap '' {name[3:]}; exec \"$@\"", "sh", *program]
    process = subprocess.Popen(command, stdin=secondary, stdout=secondary, stderr=secondary,
                               env=terminal_environment(), start_new_session=True)
    os.close(secondary)
    try:
        os.write(primary, b"1\r")
        read_until(primary, lambda got: "アプリケーションの終了".encode() in got)
        # (Under an emulator the process is the emulator's, whose masks are
        # its own: only the outcome below tells.)
        if not os.environ.get("MIROKANTE_TEST_EMULATED") and \
                not signal_in_mask(process.pid, "SigIgn", signal_number):
            return f"{name}: ignored by the parent, but no longer once the program started"
        process.send_signal(signal_number)
        os.write(primary, b"22\r1\r0\r")
        after = read_until(primary, lambda got: False)
        status = process.wait(timeout=10)
    finally:
        if process.poll() is None:
            process.kill()
        os.close(primary)
    if status != 0 or "product by".encode() not in after:
        return f"{name} ignored by the parent: exit status {status}, then {after[-120:]!r}"
    return None


def gone_while_hangup_held(program, how):
    """With SIGHUP ignored (as nohup leaves it) or blocked by the parent, a
    terminal that goes ends the run by the failed read or write: reported
    on standard error (a pipe here), status 1."""
    primary, secondary = quiet_terminal()
    held = "trap '' HUP; " if how == "ignored" else ""
    command = ["sh", "-c", held + 'exec "$@"', "sh", *program]

    def block():
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGHUP})
    process = subprocess.Popen(command, stdin=secondary, stdout=secondary, stderr=subprocess.PIPE,
                               env=terminal_environment(), start_new_session=True,
                               preexec_fn=block if how == "blocked" else None)
    os.close(secondary)
    try:
        read_until(primary, lambda got: "入力してください".encode() in got,
                   settled=ended_or_reading(process))
        os.close(primary)  # the terminal goes
        status = process.wait(timeout=10)
        said = process.stderr.read()
    finally:
        if process.poll() is None:
            process.kill()
        process.stderr.close()
    # Its read fails, or its write where it had not written all yet (under
    # an emulator, whose waits cannot be seen from here).
    if status != 1 or not (b"cannot read standard input" in said
                           or b"cannot write standard output" in said):
        return f"SIGHUP {how}, the terminal gone: exit status {status}, said {said[:200]!r}"
    return None


class Signals(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        seed = harness.options.seed
        print(f"seed {seed} (replay with --seed {seed})")
        cls.chance = random.Random(seed)

    def ended_by(self, number):
        failures = []
        for _ in range(TRIES):
            failures.append(one_try(harness.options.program, number, self.chance))
            if failures[-1] and "never caught" in failures[-1]:
                break  # every further try would wait as long for nothing
        self.assert_no_failures(failures, f"of {TRIES} runs ended by {number.name}")

    def test_INT(self):
        self.ended_by(signal.SIGINT)

    def test_TERM(self):
        self.ended_by(signal.SIGTERM)

    def test_HUP(self):
        self.ended_by(signal.SIGHUP)

    def test_QUIT(self):
        self.ended_by(signal.SIGQUIT)

    def test_TSTP(self):
        self.assert_no_failures([stop_and_continue(harness.options.program, self.chance)
                                 for _ in range(STOP_TRIES)], f"of {STOP_TRIES} stopped runs")

    def test_held_stops(self):
        self.assert_no_failures(held_stops(harness.options.program))

    def test_background(self):
        self.assert_no_failures(ended_in_the_background(harness.options.program))

    def test_ignored(self):
        for number in (signal.SIGINT, signal.SIGHUP):
            with self.subTest(number.name):
                self.assert_no_failures([ignored_stays_ignored(harness.options.program, number)])
        for how in ("ignored", "blocked"):
            with self.subTest(f"terminal gone, SIGHUP {how}"):
                self.assert_no_failures([gone_while_hangup_held(harness.options.program, how)])


if __name__ == "__main__":
    parser = harness.program_options()
    parser.add_argument("--seed", type=int, default=random.randrange(1 << 32))
    sys.exit(harness.run_tests(parser))

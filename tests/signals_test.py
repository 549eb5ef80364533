#!/usr/bin/env python3
"""A terminal is left as it was found: when the terminal stops taking output
in the middle of the coloured screens and the program is interrupted or
terminated, the last colour sequence it wrote is a reset, and it still dies
of that signal, as the shell expects. Stopped by Ctrl+Z (SIGTSTP) under a
shell with job control, it resets the colour before the shell's prompt, and
after `fg` the screen goes on in its colour."""
import argparse
import os
import pty
import random
import re
import resource
import select
import signal
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from colour_race_test import COLOURED, coloured_lines  # noqa: E402

TRIES = 12
STOP_TRIES = 6
SGR = re.compile(rb"\x1b\[[0-9;]*m")
RESET = b"\x1b[0m"
# Many coloured screens typed at once: far more output than the terminal
# holds, so the program is stopped in a write while the reader waits.
TYPED = b"1\r" + b"22 1 11 1 " * 300 + b"\r"


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGQUIT would leave one


def wait_until_caught(pid, signal_number):
    """Waits until the program catches the signal, so that a busy machine's
    late start does not make a try that tests nothing (Linux's /proc)."""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/status") as status:
                caught = next(line for line in status if line.startswith("SigCgt:"))
        except (OSError, StopIteration):
            return
        if int(caught.split()[1], 16) & (1 << (signal_number - 1)):
            return
        time.sleep(0.01)


def one_try(program, signal_number):
    primary, secondary = pty.openpty()
    attributes = termios.tcgetattr(secondary)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(secondary, termios.TCSANOW, attributes)
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    process = subprocess.Popen(program, stdin=secondary, stdout=secondary, stderr=secondary,
                               env=env, start_new_session=True,
                               preexec_fn=no_core_files)
    os.close(secondary)
    os.write(primary, TYPED)
    wait_until_caught(process.pid, signal_number)
    # The reader stops reading; the program fills the terminal and waits.
    time.sleep(0.3 + random.random() * 0.3)
    process.send_signal(signal_number)
    shown = read_for(primary, 10)  # until the program has gone and closed its side
    os.close(primary)
    try:
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        return f"{signal.Signals(signal_number).name}: the program did not end"
    colours = SGR.findall(shown)
    if status != -signal_number:
        return f"{signal.Signals(signal_number).name}: exit status {status}"
    if colours and colours[-1] != RESET:
        return (f"{signal.Signals(signal_number).name}: the last colour sequence was "
                f"{colours[-1:]!r} after {len(shown)} bytes")
    return None


def read_for(descriptor, quiet):
    """What arrives until nothing has come for `quiet` seconds."""
    got = b""
    while select.select([descriptor], [], [], quiet)[0]:
        try:
            chunk = os.read(descriptor, 65536)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    return got


def stop_and_continue(program):
    pid, primary = pty.fork()
    if pid == 0:
        os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"],
                   dict(os.environ, PS1="$ ", TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8"))
    try:
        read_for(primary, 0.5)
        os.write(primary, b"stty -echo; " + " ".join(program).encode() + b"\r")
        read_for(primary, 0.5)
        os.write(primary, TYPED)
        children = []
        deadline = time.monotonic() + 20  # a busy machine starts it late
        while not children and time.monotonic() < deadline:
            time.sleep(0.1)
            children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                      text=True).stdout.split()
        if not children:
            return "SIGTSTP: the program did not start under the shell"
        time.sleep(0.3 + random.random() * 0.3)
        os.kill(int(children[0]), signal.SIGTSTP)
        stopped = read_for(primary, 1.0)
        os.write(primary, b"fg\r")
        resumed = read_for(primary, 1.0)
        os.kill(int(children[0]), signal.SIGKILL)
    finally:
        os.close(primary)
        os.waitpid(pid, 0)
    if b"Stopped" not in stopped:
        return f"SIGTSTP: the shell did not report the stop: {stopped[-200:]!r}"
    colours = SGR.findall(stopped)
    if colours and colours[-1] != RESET:
        return f"SIGTSTP: the terminal was left in {colours[-1]!r} at the shell's prompt"
    for text, seen in coloured_lines((stopped + resumed).decode("utf-8", "replace")):
        if text in COLOURED and seen != {COLOURED[text]}:
            return f"SIGTSTP: after fg, {text!r} was shown in {seen}, not {COLOURED[text]!r}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, nargs="+")
    args = parser.parse_args()
    failures = []
    for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        for _ in range(TRIES):
            failure = one_try(args.program, signal_number)
            if failure:
                failures.append(failure)
    stop_failures = [f for f in (stop_and_continue(args.program) for _ in range(STOP_TRIES)) if f]
    for failure in failures + stop_failures:
        print(failure)
    print(f"{4 * TRIES - len(failures)} of {4 * TRIES} interrupted runs left the terminal reset; "
          f"{STOP_TRIES - len(stop_failures)} of {STOP_TRIES} stopped runs reset it and coloured it again")
    failures += stop_failures
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

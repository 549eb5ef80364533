#!/usr/bin/env python3
"""A terminal is left as it was found: when the terminal stops taking output
in the middle of the coloured screens and the program is interrupted or
terminated, the last colour sequence it wrote is a reset, and it still dies
of that signal, as the shell expects."""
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

TRIES = 12
SGR = re.compile(rb"\x1b\[[0-9;]*m")
RESET = b"\x1b[0m"
# Many coloured screens typed at once: far more output than the terminal
# holds, so the program is stopped in a write while the reader waits.
TYPED = b"1\r" + b"22 1 11 1 " * 300 + b"\r"


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGQUIT would leave one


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
    # The reader stops reading; the program fills the terminal and waits.
    time.sleep(0.3 + random.random() * 0.3)
    process.send_signal(signal_number)
    shown = b""
    while True:
        ready, _, _ = select.select([primary], [], [], 10)
        if not ready:
            break
        try:
            chunk = os.read(primary, 65536)
        except OSError:  # the program has gone and closed its side
            break
        if not chunk:
            break
        shown += chunk
    os.close(primary)
    try:
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        return f"{signal.Signals(signal_number).name}: the program did not end"
    colours = SGR.findall(shown)
    if status != -signal_number:
        return f"{signal.Signals(signal_number).name}: exit status {status}"
    if not colours or colours[-1] != RESET:
        return (f"{signal.Signals(signal_number).name}: the last colour sequence was "
                f"{colours[-1:]!r} after {len(shown)} bytes")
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
    for failure in failures:
        print(failure)
    print(f"{4 * TRIES - len(failures)} of {4 * TRIES} interrupted runs left the terminal reset")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

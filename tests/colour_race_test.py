#!/usr/bin/env python3
"""Signals that fall anywhere among the colour changes leave every line in
the colour that is due, and a terminal that takes no output keeps no
signalled program from ending or stopping.

    colour_race_test.py [ColourRace.test_CASE] --program build/mirokante [--rounds N]

Cases: tstp (SIGTSTP alone, to a program in a session of its own, which
cannot stop), tstp_cont (SIGTSTP and 2 ms later SIGCONT, to one that does
stop), stalled (SIGTERM and SIGTSTP on a terminal that takes nothing, with
SIGALRM left at its default, ignored or blocked by the parent, and SIGTSTP
followed by SIGCONT while the handler's write is stalled)."""
import collections
import concurrent.futures
import os
import pty
import random
import signal
import subprocess
import sys
import threading
import time

import harness
from expected_screens import COLOURED_LINES as COLOURED
from expected_screens import answers, coloured_round_steps, continue_prompt, menu
from harness import (catches, colour_name, colour_names, colour_source, ended, is_stopped, quiet_terminal,
                     screen_lines, terminal_environment, wait_until, waiting)

ROUNDS = 500
# Lines that must be shown in the terminal's own colour.
PLAIN = {line.strip() for line in (menu + continue_prompt(1)).splitlines() if line.strip()}
# One line of typed answers: the coloured screens (the version and the about
# screens), each with its continue answer, again and again.
SCREENS_AHEAD = answers(coloured_round_steps()).encode() * 100 + b"\r"


def race(program, stops, seed, rounds):
    """Signals at random moments while screens are typed ahead; returns the
    failures."""
    chance = random.Random(seed)
    primary, secondary = quiet_terminal()
    placement = {"process_group": 0} if stops else {"start_new_session": True}
    process = subprocess.Popen(program, stdin=secondary, stdout=secondary, stderr=secondary,
                               env=terminal_environment(), **placement)
    os.close(secondary)
    signalling = threading.Event()
    transcript = []

    def type_ahead():
        os.write(primary, b"1\r")
        while not signalling.is_set():
            os.write(primary, SCREENS_AHEAD)
        os.write(primary, b"0\r")

    def read_all():
        while True:
            try:
                chunk = os.read(primary, 65536)
            except OSError:
                return
            if not chunk:
                return
            transcript.append(chunk)

    threads = [threading.Thread(target=type_ahead, daemon=True),
               threading.Thread(target=read_all, daemon=True)]
    for thread in threads:
        thread.start()
    failures = []
    try:
        if not wait_until(lambda: catches(process.pid, signal.SIGTSTP)):
            return ["the program never caught SIGTSTP"]
        for _ in range(rounds):
            process.send_signal(signal.SIGTSTP)
            if stops:
                time.sleep(0.002)
                process.send_signal(signal.SIGCONT)
            time.sleep(chance.random() * 0.002)
        signalling.set()
        if stops:
            process.send_signal(signal.SIGCONT)
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        failures.append("the program did not end after the last answer")
    finally:
        signalling.set()
        if process.poll() is None:
            process.kill()
            process.wait()
        threads[1].join(timeout=10)
        os.close(primary)
    lines = screen_lines(b"".join(transcript).decode("utf-8", "replace"))[0]
    coloured_seen = 0
    for text, seen in ((text.strip(), seen) for text, seen in lines):
        if text in PLAIN and seen != {None}:
            failures.append(f"plain {text!r} was shown in {colour_names(seen)}")
        elif text in COLOURED:
            coloured_seen += 1
            if seen != {COLOURED[text]}:
                failures.append(f"{text!r} was shown in {colour_names(seen)}, not "
                                f"{colour_name(COLOURED[text])}{colour_source(text)}")
    if coloured_seen < 100:
        failures.append(f"only {coloured_seen} coloured lines were seen")
    # Each failure once, with how often it came: a fault repeats in most of
    # the rounds (45,600 lines, once, of one fault).
    counts = collections.Counter(failures)
    return [failure if count == 1 else f"{failure} ({count} times)"
            for failure, count in counts.items()]


def stalled_terminal():
    """A terminal so full that not one byte more fits."""
    primary, secondary = pty.openpty()
    os.set_blocking(secondary, False)
    # The terminal moves what it holds on to its reader's side a little
    # later, which makes room again: filled until a pause frees none.
    added = 1
    while added:
        added = 0
        try:
            while True:
                added += os.write(secondary, b"x")
        except BlockingIOError:
            time.sleep(0.1)
    os.set_blocking(secondary, True)
    return primary, secondary


def with_alarm(program, disposition):
    """The program started with SIGALRM as the parent left it: ignored
    through the shell's trap, blocked through this thread's mask."""
    if disposition == "ignored":
        return ["sh", "-c", "trap '' ALRM; exec \"$@\"", "sh", *program]
    return program


def on_stalled_terminal(program, signal_number, disposition):
    """Sent while the program waits to write to a terminal that takes
    nothing: SIGTERM ends it by SIGTERM, SIGTSTP stops it, within 5 s."""
    name = f"{signal.Signals(signal_number).name} with SIGALRM {disposition}"
    primary, secondary = stalled_terminal()
    placement = {"process_group": 0} if signal_number == signal.SIGTSTP else {
        "start_new_session": True}
    if disposition == "blocked":
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGALRM})
    process = subprocess.Popen(with_alarm(program, disposition), stdin=secondary,
                               stdout=secondary, stderr=secondary, env=terminal_environment(),
                               **placement)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGALRM})
    try:
        # Blocked in its first write, the banner's colour.
        if not wait_until(lambda: catches(process.pid, signal_number) and waiting(process.pid)):
            return f"{name}: the program never waited to write"
        time.sleep(0.2)
        sent = time.monotonic()
        process.send_signal(signal_number)
        if signal_number == signal.SIGTSTP:
            if not wait_until(lambda: is_stopped(process.pid), 5):
                return f"{name}: not stopped within 5 s"
            return None
        try:
            status = process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            return f"{name}: still alive after 5 s"
        if status != -signal_number:
            return f"{name}: exit status {status} after {time.monotonic() - sent:.1f} s"
        return None
    finally:
        ended(process, primary, secondary)


def continued_while_stalled(program):
    """SIGTSTP, then SIGCONT while the handler still waits to write its
    reset to a terminal that takes nothing (a slow one): the continue has
    come, so once the write gives up the program does not stop to wait
    for another."""
    primary, secondary = stalled_terminal()
    process = subprocess.Popen(program, stdin=secondary, stdout=secondary, stderr=secondary,
                               env=terminal_environment(), process_group=0)
    try:
        if not wait_until(lambda: catches(process.pid, signal.SIGTSTP) and waiting(process.pid)):
            return "SIGCONT while stalled: the program never waited to write"
        time.sleep(0.2)
        process.send_signal(signal.SIGTSTP)
        time.sleep(0.5)  # in the handler, its write stalled
        process.send_signal(signal.SIGCONT)
        # The handler's write gives up after 2 s; then the program must not
        # stop.
        time.sleep(3)
        if is_stopped(process.pid):
            return "SIGCONT while stalled: the program stopped after it"
        return None
    finally:
        ended(process, primary, secondary)


class ColourRace(harness.TestCase):
    def race(self, stops):
        seed, rounds = harness.options.seed, harness.options.rounds
        print(f"seed {seed} (replay with --seed {seed} --rounds {rounds})")
        failures = race(harness.options.program, stops, seed, rounds)
        self.assert_no_failures(failures, f"{len(failures)} failures in {rounds} rounds")

    def test_tstp(self):
        self.race(stops=False)

    def test_tstp_cont(self):
        self.race(stops=True)

    def test_stalled(self):
        program = harness.options.program
        cases = [(number, disposition) for number in (signal.SIGTERM, signal.SIGTSTP)
                 for disposition in ("default", "ignored", "blocked")]
        # Each case waits out the program's own bound: side by side.
        with concurrent.futures.ThreadPoolExecutor(len(cases) + 1) as pool:
            results = list(pool.map(lambda case: on_stalled_terminal(program, *case), cases))
            results.append(continued_while_stalled(program))
        self.assert_no_failures(results)


if __name__ == "__main__":
    parser = harness.program_options()
    parser.add_argument("--seed", type=int, default=random.randrange(1 << 32))
    parser.add_argument("--rounds", type=int, default=ROUNDS)
    sys.exit(harness.run_tests(parser))

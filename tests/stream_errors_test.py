#!/usr/bin/env python3
"""Standard streams that fail: output that cannot be written is reported,
with one line on standard error and exit status 1, never as success, and
the first failed write ends the run without reading more input; input that
cannot be read is reported the same way and ends the session like the end
of input, with status 1."""
import os
import signal
import subprocess
import sys
import threading

import harness
from harness import in_syscall, quiet_terminal, terminal_environment, wait_until
from expected_screens import answers, banner, menu_round_steps, quit_text, start_question

MESSAGE = b"mirokante: cannot write standard output: No space left on device"
BROKEN_PIPE = b"mirokante: cannot write standard output: broken pipe"
ENDLESS_ANSWERS = b"1\n" * 4096


def check_full_disk(program, typed):
    failures = []
    with open("/dev/full", "wb") as full:
        finished = harness.run_program(program, input=typed, stdout=full, timeout=120)
    if finished.returncode != 1:
        failures.append(f"exit status {finished.returncode} on a full disk, expected 1")
    lines = finished.stderr.replace(b"\r\n", b"\n").splitlines()
    if lines != [MESSAGE]:
        failures.append(f"standard error {finished.stderr!r}, expected the one line {MESSAGE!r}")
    return failures


def feed_for_ever(pipe):
    """Answers every prompt until the program stops reading, as `yes 1` would."""
    try:
        while True:
            pipe.write(ENDLESS_ANSWERS)
    except (BrokenPipeError, ValueError, OSError):
        pass


def run_on_endless_input(program, stdout, while_running=lambda: None):
    process = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=stdout,
                               stderr=subprocess.PIPE)
    threading.Thread(target=feed_for_ever, args=(process.stdin,), daemon=True).start()
    while_running()
    try:
        # Not communicate(): it would close the input, and the input must
        # not end.
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None, b""
    return process.returncode, process.stderr.read().replace(b"\r\n", b"\n")


def check_full_disk_on_endless_input(program):
    """yes 1 | mirokante > /dev/full: the first failed write ends the run."""
    with open("/dev/full", "wb") as full:
        status, errors = run_on_endless_input(program, full)
    if status is None:
        return ["a full disk with endless input: still running after a minute"]
    failures = []
    if status != 1:
        failures.append(f"exit status {status} on a full disk with endless input, expected 1")
    if errors.splitlines() != [MESSAGE]:
        failures.append(f"standard error {errors!r} with endless input, expected one line")
    return failures


def check_full_disk_while_input_waits(program):
    """mirokante > /dev/full with nobody typing: it ends, it does not wait."""
    read_end, write_end = os.pipe()
    try:
        with open("/dev/full", "wb") as full:
            finished = harness.run_program(program, stdin=read_end, stdout=full, timeout=60)
    except subprocess.TimeoutExpired:
        return ["a full disk with nothing typed: still waiting for input after a minute"]
    finally:
        os.close(read_end)
        os.close(write_end)
    if finished.returncode != 1:
        return [f"exit status {finished.returncode} on a full disk with nothing typed"]
    return []


def check_reader_gone(program, crlf):
    """yes 1 | mirokante | head -c 100: a Unix program dies of SIGPIPE in
    silence; the Windows one, which has no SIGPIPE, says so and ends with 1."""
    read_end, write_end = os.pipe()

    def read_a_little_and_go():
        os.close(write_end)
        os.read(read_end, 100)
        os.close(read_end)

    status, errors = run_on_endless_input(program, write_end, read_a_little_and_go)
    if status is None:
        return ["output pipe closed by its reader: still running after a minute"]
    if crlf:
        expected_status, expected_errors = 1, [BROKEN_PIPE]
    else:
        expected_status, expected_errors = -signal.SIGPIPE, []
    failures = []
    if status != expected_status:
        failures.append(f"exit status {status} once the reader had gone, "
                        f"expected {expected_status}")
    if errors.splitlines() != expected_errors:
        failures.append(f"standard error {errors!r} once the reader had gone, "
                        f"expected {expected_errors!r}")
    return failures


READ_FAILURE = b"mirokante: cannot read standard input: "


def unreadable_inputs(crlf):
    """Standard inputs whose every read fails, each as (what it is, the
    descriptor): a directory (which opens), and on Linux a closed one and
    one open for writing only."""
    found = [("a directory", os.open("/", os.O_RDONLY))]
    if not crlf:
        found += [("a closed descriptor", None), ("a write-only file", os.open(os.devnull, os.O_WRONLY))]
    return found


def check_unreadable_input(program, crlf):
    """Input that cannot be read is a failure, as output that cannot be
    written is: one line naming standard input, the goodbye, status 1."""
    failures = []
    expected = banner + start_question + quit_text
    if crlf:
        expected = expected.replace("\n", "\r\n")
    for what, descriptor in unreadable_inputs(crlf):
        try:
            finished = harness.run_program(program, stdin=descriptor, stdout=subprocess.PIPE,
                                           timeout=120, close_fds=True,
                                           preexec_fn=(lambda: os.close(0)) if descriptor is None
                                           else None)
        finally:
            if descriptor is not None:
                os.close(descriptor)
        lines = finished.stderr.replace(b"\r\n", b"\n").splitlines()
        if finished.returncode != 1:
            failures.append(f"{what}: exit status {finished.returncode}, expected 1")
        if len(lines) != 1 or not lines[0].startswith(READ_FAILURE):
            failures.append(f"{what}: standard error {finished.stderr!r}, expected one line "
                            f"starting {READ_FAILURE!r}")
        if finished.stdout != expected.encode("cp932"):
            failures.append(f"{what}: the output ends {finished.stdout[-120:]!r}, not the goodbye")
    return failures


def check_terminal_gone(program):
    """A terminal that goes while the program waits for an answer: the run
    ends by SIGHUP, coloured or not, and never by its failed read or write
    (status 1), whichever the program meets first."""
    failures = []
    for wish in ({}, {"NO_COLOR": "1"}):
        primary, secondary = quiet_terminal()
        process = subprocess.Popen(program, stdin=secondary, stdout=secondary, stderr=secondary,
                                   env=terminal_environment(**wish), start_new_session=True)
        os.close(secondary)
        # No controlling terminal of its own here: no SIGHUP comes, only EIO.
        if not wait_until(lambda: in_syscall(process.pid, "read"), 10):
            failures.append(f"{wish}: the program never waited for an answer")
        os.close(primary)
        status = harness.status_within(process)
        if status is None:
            status = "none: it did not end"
        if status != -signal.SIGHUP:
            failures.append(f"the terminal gone{', ' + str(wish) if wish else ''}: exit status "
                            f"{status}, expected the end by SIGHUP")
    return failures


class StreamErrors(harness.TestCase):
    def test_full_disk(self):
        # A short session is held in the buffer until the end; a long one
        # fails while it runs. Both must be reported, once.
        long_session = b"1\n" + (answers(menu_round_steps()) + "\n").encode() * 2000 + b"0\n"
        program = harness.options.program
        for name, failures in (("short", lambda: check_full_disk(program, b"0\n")),
                               ("long", lambda: check_full_disk(program, long_session)),
                               ("endless input", lambda: check_full_disk_on_endless_input(program)),
                               ("input waits", lambda: check_full_disk_while_input_waits(program))):
            with self.subTest(name):
                self.assert_no_failures(failures())

    def test_reader_gone(self):
        self.assert_no_failures(check_reader_gone(harness.options.program, harness.options.crlf))

    def test_unreadable_input(self):
        self.assert_no_failures(check_unreadable_input(harness.options.program,
                                                       harness.options.crlf))

    def test_terminal_gone(self):
        if harness.options.crlf:
            self.skipTest("a Windows program has no terminal to lose here")
        self.assert_no_failures(check_terminal_gone(harness.options.program))


if __name__ == "__main__":
    parser = harness.program_options()
    harness.windows_program_option(parser, "no terminal")
    sys.exit(harness.run_tests(parser))

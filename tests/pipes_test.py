#!/usr/bin/env python3
"""A program driving mirokante through pipes: each prompt must arrive before
the program waits for its answer, while input that is already there is
served without pushing out the output prompt by prompt."""
import os
import subprocess
import sys
import tempfile

import harness
from expected_screens import answers, banner, every_screen_steps, menu_round_steps, start_question
from harness import ended_or_reading, first_difference, read_until

# The longest a prompt may take; the wait ends sooner once the program has
# ended or waits for input.
TIMEOUT = 20.0
# A flush at each of the session's prompts would write this many times at
# least; whole buffers write a handful.
FEWEST_FLUSHED_WRITES = 8

STEPS = every_screen_steps()


def drive_through_pipes(program, crlf, line_end="\n"):
    """Each answer ended by `line_end`: a line ended by a lone CR is answered
    at once too, without waiting for a byte that may never come."""
    process = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    pending = b""
    try:
        for typed, wanted in STEPS:
            if typed is not None:
                process.stdin.write((typed + line_end).encode("ascii"))
                process.stdin.flush()
            text = wanted.replace("\n", "\r\n") if crlf else wanted
            expected = text.encode("cp932")
            so_far = pending
            pending += read_until(process.stdout.fileno(),
                                  lambda got: len(so_far) + len(got) >= len(expected), TIMEOUT,
                                  ended_or_reading(process))
            if pending[:len(expected)] != expected:
                return [f"after typing {typed!r}: output "
                        + first_difference(pending[:len(expected)], expected)]
            pending = pending[len(expected):]
        process.stdin.close()
        status = process.wait(timeout=TIMEOUT)
        return [] if status == 0 else [f"exit status {status}"]
    finally:
        if process.poll() is None:
            process.kill()


def count_output_writes(program):
    """With the whole input in a file, the output is not pushed out a prompt
    at a time: the banner and the start question go first, before the first
    read, when nothing has been read yet, and the rest in a few whole
    buffers, far fewer writes than the session's 44 prompts."""
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "trace")
        session = os.path.join(folder, "session")
        with open(session, "w") as f:
            f.write("1\n" + (answers(menu_round_steps()) + "\n") * 3 + "0\n")
        # LeakSanitizer cannot work under a tracer; the other sanitizers can.
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        with open(session, "rb") as typed:
            subprocess.run(["strace", "-o", trace, "-e", "trace=write", *program], stdin=typed,
                           stdout=subprocess.PIPE, check=True, timeout=TIMEOUT, env=env)
        with open(trace) as f:
            writes = [line for line in f if line.startswith("write(1,")]
    first_size = len((banner + start_question).encode("cp932"))
    if len(writes) >= FEWEST_FLUSHED_WRITES or not writes[0].rstrip().endswith(f"= {first_size}"):
        return [f"writes of the output: {[w[-20:].strip() for w in writes]}, expected "
                f"{first_size} bytes, then fewer than {FEWEST_FLUSHED_WRITES - 1} more"]
    return []


class Pipes(harness.TestCase):
    def test_each_prompt_before_its_answer(self):
        for line_end in ("\n", "\r"):
            with self.subTest(line_end=line_end):
                self.assert_no_failures(drive_through_pipes(harness.options.program,
                                                            harness.options.crlf, line_end))

    def test_output_in_whole_buffers_when_input_is_there(self):
        if harness.options.crlf:
            self.skipTest("no system call trace of a Windows program")
        self.assert_no_failures(count_output_writes(harness.options.program))


if __name__ == "__main__":
    parser = harness.program_options()
    harness.windows_program_option(parser, "no system call trace")
    sys.exit(harness.run_tests(parser))

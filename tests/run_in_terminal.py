#!/usr/bin/env python3
"""Runs a command in a pseudo-terminal of 400 x 200 characters, so that a
Windows program under Wine gets a real console, prints what it showed
(escape sequences removed) and ends with its exit status. The console is as
wide as that so that a probe's row, each character other than ASCII
written as six, is never wrapped: Wine breaks a line at the console's
width, and an escape cut there could not be read back."""
import fcntl
import os
import pty
import re
import struct
import subprocess
import sys
import termios

from harness import read_until

TIMEOUT = 120


def run(command):
    """Runs `command` so; its exit status."""
    primary, secondary = pty.openpty()
    fcntl.ioctl(secondary, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 400, 0, 0))
    process = subprocess.Popen(command, stdin=secondary, stdout=secondary,
                               stderr=secondary)
    os.close(secondary)
    shown = read_until(primary, lambda got: False, seconds=TIMEOUT)
    try:
        status = process.wait(timeout=10)  # it has closed the terminal, or had its time
    except subprocess.TimeoutExpired:
        process.kill()
        print(f"still running after {TIMEOUT} s; stopped")
        status = process.wait()
    text = re.sub(rb"\x1b\[([0-9]*)C", lambda m: b" " * int(m.group(1) or 1), shown)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text).replace(b"\r", b"")
    # A probe writes what is not ASCII as \uXXXX, whatever the console's code
    # page: read here as the characters it stands for.
    text = re.sub(r"\\u([0-9A-F]{4})", lambda m: chr(int(m.group(1), 16)),
                  text.decode("utf-8", "replace"))
    sys.stdout.reconfigure(errors="backslashreplace")
    sys.stdout.write(text[-3000:])
    return status


if __name__ == "__main__":
    sys.exit(run(sys.argv[1:]))

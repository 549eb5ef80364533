#!/usr/bin/env python3
"""Runs a command in a pseudo-terminal of 120 x 200 characters, so that a
Windows program under Wine gets a real console, prints what it showed
(escape sequences removed) and ends with its exit status."""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios

TIMEOUT = 60


def main():
    primary, secondary = pty.openpty()
    fcntl.ioctl(secondary, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 120, 0, 0))
    process = subprocess.Popen(sys.argv[1:], stdin=secondary, stdout=secondary,
                               stderr=secondary)
    os.close(secondary)
    shown = b""
    while True:
        ready, _, _ = select.select([primary], [], [], TIMEOUT)
        if not ready:
            process.kill()
            print("no output for a minute; stopped")
            break
        try:
            chunk = os.read(primary, 65536)
        except OSError:  # the command has ended and closed the terminal
            break
        if not chunk:
            break
        shown += chunk
    status = process.wait()
    text = re.sub(rb"\x1b\[([0-9]*)C", lambda m: b" " * int(m.group(1) or 1), shown)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text).replace(b"\r", b"")
    sys.stdout.write(text.decode("utf-8", "replace")[-3000:])
    return status


if __name__ == "__main__":
    sys.exit(main())

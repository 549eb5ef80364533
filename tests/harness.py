"""What the Python tests share: a terminal's environment and a pseudo-
terminal without echo, waiting on the process's own state, reading the
colours of a transcript line by line, saying where two outputs first
differ, and running a script's tests with its options."""
import argparse
import difflib
import os
import pathlib
import pty
import re
import select
import subprocess
import sys
import termios
import time
import unicodedata
import unittest

# CTest's word for a test that cannot run on this machine.
SKIPPED = 77

# The running script's own options, once run_tests has read them.
options = argparse.Namespace()


class TestCase(unittest.TestCase):
    """A test whose checks each gather what went wrong as lines of text."""

    def assert_no_failures(self, failures, summary=None):
        """Each distinct failure said once, in the order first seen, with
        how many times it came where more than once."""
        counts = {}
        for failure in failures:
            if failure:
                counts[failure] = counts.get(failure, 0) + 1
        if counts:
            said = [failure if times == 1 else f"{failure} ({times} times)"
                    for failure, times in counts.items()]
            self.fail("\n".join(said[:20] + ([summary] if summary else [])))


def child_of(pid):
    """The first child of a process (the program a shell started), or None."""
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                              text=True).stdout.split()
    return int(children[0]) if children else None


def run_tests(parser=None):
    """Runs the calling script's TestCases: its own options (those of
    `parser`) are taken off the command line into `options`, and the rest
    is unittest's (-k PATTERN runs some). The exit status for CTest: 77 when
    every test was skipped."""
    global options
    options, rest = (parser or argparse.ArgumentParser()).parse_known_args()
    result = unittest.main(module="__main__", argv=[sys.argv[0], *rest], exit=False,
                           verbosity=2).result
    if not result.wasSuccessful() or result.testsRun == 0:
        return 1
    return SKIPPED if len(result.skipped) == result.testsRun else 0


# What Wine itself says when it could not start a program at all, on a
# busy machine now and then: no fault of the program's.
WINE_COULD_NOT_START = b"could not be started"


def run_program(command, **keywords):
    """subprocess.run of the program, its standard error read: where Wine
    could not start it, started once more, and said so."""
    finished = subprocess.run(command, stderr=subprocess.PIPE, **keywords)
    if WINE_COULD_NOT_START in finished.stderr and "wine" in os.path.basename(command[0]):
        print(f"Wine could not start {command[-1]} ({finished.stderr.strip()[:200]!r}); "
              "starting it once more", file=sys.stderr)
        finished = subprocess.run(command, stderr=subprocess.PIPE, **keywords)
    return finished


def required_options(*names):
    """The command line of a test that takes only required options, each
    with one value, for run_tests."""
    parser = argparse.ArgumentParser()
    for name in names:
        parser.add_argument(name, required=True)
    return parser


def program_options():
    """The command line of a test of the program, to add its own options to:
    --program, the command that starts it."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, nargs="+",
                        help="the command that starts the program (e.g. wine mirokante.exe)")
    return parser


def status_within(process, seconds=10):
    """The process's exit status once it has ended, within `seconds`; else
    None, and it is killed."""
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        ended(process)
        return None


def ended(process, *descriptors):
    """The process killed where it still runs, and waited for; then
    `descriptors` closed (a test's terminal, say)."""
    if process.poll() is None:
        process.kill()
        process.wait()
    for descriptor in descriptors:
        os.close(descriptor)


def windows_program_option(parser, also):
    """--crlf: the program is a Windows one, whose text has CR LF line ends;
    `also`, what else that changes for the test."""
    parser.add_argument("--crlf", action="store_true",
                        help=f"a Windows program: CR LF line ends, and {also}")
    return parser


def terminal_environment(**variables):
    """A UTF-8 terminal that wants colours, with `variables` on top."""
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    env.update(variables)
    return env


def quiet_terminal(keep_carriage_return=False):
    """A pseudo-terminal whose line discipline echoes nothing, as (the side
    the test reads and types on, the side the program gets)."""
    primary, secondary = pty.openpty()
    attributes = termios.tcgetattr(secondary)
    attributes[3] &= ~termios.ECHO  # what is typed is not part of the screens
    if keep_carriage_return:
        attributes[0] &= ~termios.ICRNL
    termios.tcsetattr(secondary, termios.TCSANOW, attributes)
    return primary, secondary


def wait_until(condition, seconds=20):
    """Whether `condition` came true within `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.005)
    return False


# How long a program must stay settled before nothing more is waited for.
SETTLED_SECONDS = 0.25


def read_until(descriptor, done, seconds=20, settled=None):
    """What arrives until `done(what came)` is true, the program has closed
    its side, or `seconds` have passed; or, where `settled(seconds since
    anything came)` is given, as soon as it says that nothing more will
    come and nothing is left to read."""
    got = b""
    deadline = time.monotonic() + seconds
    last_came = time.monotonic()
    settled_since = None
    while not done(got):
        now = time.monotonic()
        if now >= deadline:
            break
        slice_seconds = min(deadline - now, 0.05) if settled else deadline - now
        if not select.select([descriptor], [], [], slice_seconds)[0]:
            # Settled for a while, not just for the moment between an answer
            # typed and the program woken by it.
            if settled and settled(time.monotonic() - last_came):
                settled_since = settled_since or time.monotonic()
                if time.monotonic() - settled_since >= SETTLED_SECONDS:
                    break
            else:
                settled_since = None
            continue
        settled_since = None
        try:
            chunk = os.read(descriptor, 65536)
        except OSError:  # the program has gone and closed its side
            break
        if not chunk:
            break
        got += chunk
        last_came = time.monotonic()
    return got


def ended_or_reading(process):
    """For read_until: the program has ended, or waits in a read of its
    standard input, so that what it has not written yet never comes."""
    return lambda idle: process.poll() is not None or reading_input(process.pid)


def usable_cores():
    """The cores this process may run on (taskset's, a container's), which
    may be fewer than the machine has."""
    return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()


def busy_margin(seconds):
    """`seconds` on a quiet machine, and as much more as the machine is
    busier than its cores: a wait that only time can end holds under load."""
    return seconds * max(1.0, os.getloadavg()[0] / usable_cores())


def ended_or_quiet(process, seconds=10):
    """For read_until, where what the program waits in cannot be seen (a
    Windows program under Wine): it has ended, or nothing has come for
    `seconds`, more on a busy machine. Only a wait that fails lasts so long
    (one that gets what it waits for ends then), and the load average lags
    a machine that has just become busy: Wine's console, on two cores beside
    another whole run, once took more than 3 s to echo a typed answer."""
    return lambda idle: process.poll() is not None or idle >= busy_margin(seconds)


def job_control_shell():
    """An interactive bash on a pseudo-terminal of its own, with job control,
    once its prompt "$ " is shown: (its pid, the side the test reads and
    types on)."""
    pid, primary = pty.fork()
    if pid == 0:
        os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"],
                   dict(terminal_environment(), PS1="$ "))
    read_until(primary, lambda got: got.endswith(b"$ "))
    return pid, primary


def proc_status(pid, field):
    """A field of Linux's /proc/PID/status, or "" once the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            return next(line.split(None, 1)[1].strip() for line in status
                        if line.startswith(field + ":"))
    except (OSError, StopIteration):
        return ""


def signal_in_mask(pid, field, signal_number):
    mask = proc_status(pid, field)
    return bool(mask) and bool(int(mask, 16) & (1 << (signal_number - 1)))


def catches(pid, signal_number):
    return signal_in_mask(pid, "SigCgt", signal_number)


# The numbers of the calls a test waits on, which /proc/PID/syscall names
# while a process is in one, on the machines the tests run on.
SYSCALLS = {"x86_64": {"read": 0, "write": 1, "poll": 7, "ppoll": 271},
            "aarch64": {"read": 63, "write": 64, "ppoll": 73}}.get(os.uname().machine, {})


def in_syscall(pid, *names, descriptor=None):
    """Blocked in one of the named calls (on `descriptor`, if given)."""
    try:
        with open(f"/proc/{pid}/syscall") as syscall:
            fields = syscall.read().split()
    except OSError:
        return False
    numbers = {str(SYSCALLS[name]) for name in names if name in SYSCALLS}
    return (len(fields) > 1 and fields[0] in numbers
            and (descriptor is None or int(fields[1], 16) == descriptor))


def reading_input(pid):
    """Blocked in a read of its standard input: every answer typed ahead has
    been taken and every screen written."""
    return in_syscall(pid, "read", descriptor=0)


def waiting_for_a_descriptor(pid):
    """Blocked in poll: a non-blocking descriptor had no room or no data."""
    return in_syscall(pid, "poll", "ppoll")


def waiting(pid):
    """Asleep in the kernel: with answers typed ahead, blocked in a write."""
    return proc_status(pid, "State").startswith("S")


def is_stopped(pid):
    """Stopped by a signal (SIGTSTP, SIGSTOP, SIGTTOU...)."""
    return proc_status(pid, "State").startswith("T")


SGR = re.compile(r"\x1b\[([0-9;]*)m")
CURSOR_FORWARD = re.compile(r"\x1b\[([0-9]*)C")
OTHER_ESCAPE = re.compile(r"\x1b\[[?0-9;]*[A-Za-ln-z]")


def colour_after(sgr, colour):
    """The foreground colour (an SGR number, None for the terminal's own)
    once the SGR sequence matched by `sgr` has come after `colour`."""
    for parameter in sgr.group(1).split(";"):
        number = int(parameter) if parameter else 0
        if number in (0, 39):
            colour = None
        elif 30 <= number <= 37 or 90 <= number <= 97:
            colour = number
    return colour


def screen_lines(transcript):
    """The complete lines a transcript shows, each as its text without
    trailing blanks and the set of foreground colours (SGR numbers, None for
    the terminal's own) of its visible characters, and what stands on the
    unfinished last line."""
    lines = []
    text, colours, colour = "", set(), None
    at = 0
    # A console may move the cursor on instead of writing blanks.
    transcript = CURSOR_FORWARD.sub(lambda m: " " * int(m.group(1) or 1), transcript)
    transcript = OTHER_ESCAPE.sub("", transcript).replace("\r", "")
    for match in list(SGR.finditer(transcript)) + [None]:
        end = match.start() if match else len(transcript)
        for character in transcript[at:end]:
            if character == "\n":
                lines.append((text.rstrip(" "), frozenset(colours)))
                text, colours = "", set()
                continue
            text += character
            if not character.isspace():
                colours.add(colour)
        if match:
            colour = colour_after(match, colour)
            at = match.end()
    return lines, text.strip(" ")


# The SGR foreground numbers by the console colour names the program uses
# (its CYAN is green and blue, ANSI's 36).
COLOUR_NAMES = {0: "reset", 30: "black", 31: "dark red", 32: "dark green", 33: "dark yellow",
                34: "dark blue", 35: "dark magenta", 36: "cyan", 37: "grey", 39: "own",
                90: "dark grey", 91: "red", 92: "green", 93: "yellow", 94: "blue",
                95: "magenta", 96: "bright cyan", 97: "white"}


def colour_name(code):
    """An SGR number by name and number, "cyan (36)"; None is the
    terminal's own colour."""
    if code is None:
        return "own"
    return f"{COLOUR_NAMES.get(code, 'colour')} ({code})"


def colour_names(codes):
    """A set of colours (screen_lines' or a test's), by name, in order."""
    ordered = sorted(codes, key=lambda code: -1 if code is None else code)
    return ", ".join(colour_name(code) for code in ordered) or "none"


def readable(line):
    """A line with its colour sequences as ⟨cyan (36)⟩ and any other control
    character escaped, so that a failure shows plain text on a terminal
    and leaves nothing coloured after it."""
    def sgr(match):
        codes = [int(code) for code in match.group(1).split(";") if code] or [0]
        return "⟨" + ", ".join(colour_name(code) for code in codes) + "⟩"
    line = SGR.sub(sgr, line)
    # Spaces of every width (the ideographic one of the screens) as they are:
    # escaped, they would move what follows on the line.
    return "".join(c if c.isprintable() or c == "\t" or unicodedata.category(c) == "Zs"
                   else repr(c)[1:-1] for c in line)


def as_text(data, like=None):
    """Bytes as text, in the encoding the program wrote them in (that of
    `like`, the expected bytes, where given): UTF-8 or Shift_JIS; and its
    name."""
    for encoding, name in (("utf-8", "UTF-8"), ("cp932", "Shift_JIS")):
        try:
            (like if like is not None else data).decode(encoding)
        except UnicodeDecodeError:
            continue
        return data.decode(encoding, "backslashreplace"), name
    return data.decode("utf-8", "backslashreplace"), "bytes"


def wide_on_a_japanese_console(character):
    """Whether a character takes two columns on a Japanese console: the
    wide ones, and those of East Asian ambiguous width (such as β), as
    Shift_JIS double bytes do."""
    return unicodedata.east_asian_width(character) in "WFA"


def display_columns(text):
    """The columns `text` takes on a Japanese console."""
    return sum(2 if wide_on_a_japanese_console(c) else 1 for c in text)


def first_mismatch(got, expected):
    """Where two sequences first differ: the index of the first item that
    does, or the length of the shorter."""
    return next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
                min(len(got), len(expected)))


def first_difference(got, expected):
    """Where two outputs first differ. Bytes and text: the first differing
    line decoded, expected above got, its line number and the column marked
    (the encoding and line ends named); lists: the first differing item, a
    line of screen_lines with its colours."""
    if isinstance(expected, (bytes, str)):
        place, lines = differing_line(got, expected)
        unit = "bytes" if isinstance(expected, bytes) else "characters"
        return f"{place}; got {len(got)} {unit}, expected {len(expected)}\n{lines}"
    at = first_mismatch(got, expected)

    def shown(items):
        if at >= len(items):
            return "(nothing more)"
        item = items[at]
        if isinstance(item, tuple) and len(item) == 2 and isinstance(item[1], frozenset):
            return f"{item[0]}    (colours: {colour_names(item[1])})"
        return repr(item)
    difference = (f"differ first at line {at + 1} of {len(expected)} (got {len(got)})\n"
                  f"  expected: {shown(expected)}\n"
                  f"  got:      {shown(got)}")
    # Where the texts differ, their first differing character marked.
    texts = [items[at][0] if at < len(items) and isinstance(items[at], tuple) else None
             for items in (expected, got)]
    if None not in texts and texts[0] != texts[1]:
        column = display_columns(texts[0][:first_mismatch(texts[1], texts[0])])
        difference += f"\n            {' ' * column}^ (column {column + 1})"
    if texts[0] is not None:
        difference += model_source(texts[0], texts[1])
        if texts[0] == texts[1] and expected[at][1] != got[at][1]:
            difference += "\n " + colour_source(texts[0])
    return difference


def differing_line(got, expected, names=("expected", "got")):
    """The first line where two outputs (bytes or text) differ, in two parts:
    where it is (its number, the column, the encoding and line ends), and
    the line expected above the line that came, the column marked (`names`:
    what the two are called there)."""
    if isinstance(expected, bytes):
        expected_text, encoding = as_text(expected)
        got_text, _ = as_text(got, expected)
    else:
        expected_text, got_text, encoding = expected, got, "text"
    ends = "CR LF" if "\r\n" in expected_text else "LF"
    expected_lines = expected_text.replace("\r\n", "\n").split("\n")
    got_lines = got_text.replace("\r\n", "\n").split("\n")
    line = first_mismatch(got_lines, expected_lines)
    wanted = readable(expected_lines[line]) if line < len(expected_lines) else "(the output ends)"
    shown = readable(got_lines[line]) if line < len(got_lines) else "(the output ends)"
    # The column on the screen, colours left out; the mark under the line
    # as it is printed here, colours named.
    before = ""
    if line < len(expected_lines) and line < len(got_lines):
        before = expected_lines[line][:first_mismatch(got_lines[line], expected_lines[line])]
    column = display_columns(SGR.sub("", before))
    mark = display_columns(readable(before))
    source = model_source(SGR.sub("", expected_lines[line]) if line < len(expected_lines) else "",
                          SGR.sub("", got_lines[line]) if line < len(got_lines) else None)
    width = max(map(len, names)) + 2
    return (f"differs at line {line + 1}, column {column + 1} ({encoding}, {ends} line ends)",
            f"  {names[0] + ':':<{width}}{wanted}\n"
            f"  {names[1] + ':':<{width}}{shown}\n"
            f"  {' ' * width}{' ' * mark}^{source}")


def model_source(line, got=None):
    """Where an expected line comes from, said for a failure: the screens of
    the model (tests/expected_screens.py) that hold it, and the program's
    constant that holds its text, the two places to mend. The constant is
    looked for by the line that came (`got`) where that is the same row
    written a little otherwise, as it is the program's text as it stands."""
    from expected_screens import screens_holding
    names = screens_holding(line)
    if not names:
        return ""
    same_row = got and difflib.SequenceMatcher(None, line, got).ratio() >= 0.8
    constant = (same_row and program_constant(got)) or program_constant(line)
    return (f"\n  (expected from {' or '.join(names)} in tests/expected_screens.py"
            + (f"; the program's {constant}" if constant else "") + ")")


def colour_source(line):
    """Where the colour of `line` is set, said for a failure: the colour
    constant beside the program's text that holds the line (ABOUT_COLOUR
    beside ABOUT_LINE_2), which the model (tests/expected_screens.py) names
    the same, or the model's COLOURED_LINES where there is none."""
    constant = program_constant(line)
    if constant:
        name, _, header = constant.split(", ")[0].partition(" in ")
        colour = name.split("_")[0] + "_COLOUR"
        top = pathlib.Path(__file__).resolve().parent.parent
        if re.search(rf"\b{colour}\b", (top / header).read_text(encoding="utf-8")):
            return f" (its colour: {colour} in tests/expected_screens.py and in {header})"
    return " (its colour: COLOURED_LINES in tests/expected_screens.py)"


# The program's texts, where a failure looks for the constant of a line.
PROGRAM_TEXTS = ("menu/*_texts.h", "measures/*_texts.h", "menu/dialog.h")


def program_constant(line):
    """The program's constants whose texts hold `line`'s words (a text of the
    source holds them between its counts of spaces and its number), as
    "NAME in FILE", longest word first; or None."""
    top = pathlib.Path(__file__).resolve().parent.parent
    sources = [(header.relative_to(top), header.read_text(encoding="utf-8"))
               for pattern in PROGRAM_TEXTS for header in sorted(top.glob(pattern))]
    found, texts = [], []
    for word in sorted(re.findall(r"[^\s0-9%]{3,}", line), key=len, reverse=True):
        if any(word in text for text in texts):
            continue  # in a constant found already
        for header, source in sources:
            at = source.find(word)
            names = re.findall(r"constexpr\s+[\w:<>]+\s+(\w+)\s*=", source[:at]) if at >= 0 else []
            if names:
                texts.append(source[source.rfind(names[-1], 0, at):source.find(";", at)])
                if f"{names[-1]} in {header}" not in found:
                    found.append(f"{names[-1]} in {header}")
                break
    return ", ".join(found) or None

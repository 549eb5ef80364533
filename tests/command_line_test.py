#!/usr/bin/env python3
"""The command line: --help and --version answer on standard output with
status 0, anything else is one line on standard error with status 2, and the
program with no argument is the interactive session."""
import fcntl
import os
import subprocess
import sys
import tempfile
import unicodedata

import harness
from expected_screens import VERSION
from harness import wait_until, waiting_for_a_descriptor

ENGLISH_USAGE = b"Usage: mirokante [--help | --version]\n"
JAPANESE_USAGE = "使い方: mirokante [--help | --version]\n"
SEE_HELP_IN_JAPANESE = "'mirokante --help' で使い方を表示できます。\n"
JAPANESE_REFUSALS = [
    (["--colour"], f"mirokante: 引数 '--colour' は使えません。{SEE_HELP_IN_JAPANESE}"),
    (["--help", "--version"], f"mirokante: オプションは一度に一つだけです。{SEE_HELP_IN_JAPANESE}")]


def japanese_refusals(program):
    """Refused in Japanese where the user's language is, in the locale's
    character set, like the usage."""
    failures = []
    plain = {k: v for k, v in os.environ.items()
             if k not in ("LC_ALL", "LC_MESSAGES", "LANG", "LC_CTYPE")}
    for language, encoding in (("ja_JP.UTF-8", "utf-8"), ("ja_JP.SJIS", "cp932")):
        for arguments, said in JAPANESE_REFUSALS:
            status, out, err = run(program, *arguments, env=dict(plain, LANG=language))
            if (status, out, err) != (2, b"", said.encode(encoding)):
                failures.append(f"{arguments} with LANG={language}: status {status}, "
                                f"errors {err!r}")
    return failures


def languages_of_help(program, windows):
    """The usage in Japanese where the user's language is, in the locale's
    character set; in English otherwise. On Windows the language is the
    system's, which Wine takes from an installed locale."""
    failures = []
    plain = {k: v for k, v in os.environ.items()
             if k not in ("LC_ALL", "LC_MESSAGES", "LANG", "LC_CTYPE")}
    with tempfile.TemporaryDirectory() as folder:
        if windows:
            subprocess.run(["localedef", "--no-warnings=ascii", "-i", "ja_JP", "-f", "UTF-8",
                            os.path.join(folder, "ja_JP.UTF-8")], check=True)
            env = dict(plain, LOCPATH=folder, LC_ALL="ja_JP.UTF-8")
            cases = [(["/?"], env, JAPANESE_USAGE.encode("cp932")),
                     (["-h"], env, JAPANESE_USAGE.encode("cp932"))]
        else:
            utf8, sjis = JAPANESE_USAGE.encode(), JAPANESE_USAGE.encode("cp932")
            cases = [(["--help"], dict(plain, LANG="ja_JP.UTF-8"), utf8),
                     (["-h"], dict(plain, LANG="ja_JP.UTF-8"), utf8),
                     # The messages' character set is the C locale's ASCII.
                     (["--help"], dict(plain, LANG="C", LC_MESSAGES="ja_JP.UTF-8"), ENGLISH_USAGE),
                     (["--help"], dict(plain, LANG="C.UTF-8", LC_MESSAGES="ja_JP.UTF-8"), utf8),
                     (["--help"], dict(plain, LOCPATH=folder, LANG="ja_JP.SJIS"), sjis),
                     (["--help"], dict(plain, LOCPATH=folder, LANG="ja_JP.shiftjis"), sjis),
                     (["--help"], dict(plain, LC_ALL="C", LANG="ja_JP.UTF-8"), ENGLISH_USAGE),
                     (["--help"], dict(plain, LANG="C"), ENGLISH_USAGE),
                     (["--help"], plain, ENGLISH_USAGE)]
        for arguments, env, opening in cases:
            status, out, err = run(program, *arguments, env=env)
            if status != 0 or err or not out.startswith(opening):
                said = {k: env[k] for k in ("LC_ALL", "LC_MESSAGES", "LANG") if k in env}
                failures.append(f"{arguments} with {said}: status {status}, output {out[:60]!r}")
    return failures


# The caller's environment in English, whatever language the caller's is;
# in UTF-8, in which Wine reads the program's path.
ENGLISH = dict({k: v for k, v in os.environ.items()
                if k not in ("LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE")}, LANG="C.UTF-8")


def run(program, *arguments, stdout=subprocess.PIPE, env=None):
    finished = harness.run_program([*program, *arguments], stdin=subprocess.DEVNULL, stdout=stdout,
                                   timeout=120, env=env or ENGLISH)
    return (finished.returncode, (finished.stdout or b"").replace(b"\r\n", b"\n"),
            finished.stderr.replace(b"\r\n", b"\n"))


def into_full_nonblocking_pipe(program, *arguments):
    """The answer written into a pipe left non-blocking and already full: the
    program waits for room, as a session does, instead of failing."""
    reader, writer = os.pipe()
    fcntl.fcntl(writer, fcntl.F_SETFL, fcntl.fcntl(writer, fcntl.F_GETFL) | os.O_NONBLOCK)
    filled = 0
    try:
        while True:
            filled += os.write(writer, b"x" * 4096)
    except BlockingIOError:
        pass
    process = subprocess.Popen([*program, *arguments], stdin=subprocess.DEVNULL, stdout=writer,
                               stderr=subprocess.PIPE, env=ENGLISH)
    os.close(writer)
    wait_until(lambda: waiting_for_a_descriptor(process.pid), 10)  # it meets the full pipe first
    got = b""
    while chunk := os.read(reader, 65536):
        got += chunk
    os.close(reader)
    return process.wait(timeout=60), got[filled:], process.stderr.read()


# The first argument that is not an option is named; options alone are
# answered one at a time.
REFUSALS = [(["--colour"], "unknown argument '--colour'"), (["-x"], "unknown argument '-x'"),
            (["1"], "unknown argument '1'"), (["--version", "extra"], "unknown argument 'extra'"),
            (["--help", "x", "--version"], "unknown argument 'x'"),
            (["--help", "--version"], "one option at a time"),
            (["--help", "--help"], "one option at a time"),
            (["-h", "--help"], "one option at a time"),
            (["--version", "--version", "--help"], "one option at a time"),
            # Control characters in the argument cannot drive the terminal:
            # octal escapes, and a backslash doubled, as GNU tools quote.
            (["\x1b[31mred"], "unknown argument '\\033[31mred'"),
            (["a\\b\x7f\t"], "unknown argument 'a\\\\b\\177\\011'")]
# Not on Windows, where /? is help and arguments come as UTF-16.
POSIX_REFUSALS = [(["/?"], "unknown argument '/?'"),
                  # U+009B, a terminal's one-byte CSI, in UTF-8.
                  (["x\u009b2J"], "unknown argument 'x\\302\\2332J'")]


# An argument echoed in a refusal, by the locale's character set: (locale,
# the argument's bytes, what the refusal shows of it). A Shift_JIS character
# whose second byte is a backslash's stays whole; a C1 control (a
# terminal's one-byte CSI, 0x9B) is escaped wherever it is one: in UTF-8 as
# U+009B, elsewhere as the byte, but for Shift_JIS, where it starts a
# character. In a character set that is neither, the refusal is English.
def sjis(text):
    return text.encode("cp932")


ECHOED = [("ja_JP.SJIS", sjis("--" + word), sjis("--" + word)) for word in ("表示", "ソ", "能", "十")]
ECHOED += [("ja_JP.SJIS", b"a\x1b[2J\\", b"a\\033[2J\\\\"),
           ("ja_JP.SJIS", b"a\x9b\x1b", b"a\\233\\033"),
           ("ja_JP.eucJP", b"a\x9b2J\x1b", b"a\\2332J\\033"),
           ("en_US.ISO-8859-1", b"a\x9b2J", b"a\\2332J"),
           ("C", b"a\x9b2J", b"a\\2332J"),
           ("C.UTF-8", b"a\x9b2J", b"a\\2332J"),
           ("C.UTF-8", "a\u009b2J".encode(), b"a\\302\\2332J"),
           ("ja_JP.UTF-8", "表示\u009b".encode(), "表示".encode() + b"\\302\\233")]
# Only the shortest form of a scalar value is a character in UTF-8: every
# byte of anything else is escaped (an overlong ESC or CSI, a surrogate, a
# code point above U+10FFFF, a lone continuation byte, a sequence cut short
# at the end), in either UTF-8 locale.
MALFORMED_UTF8 = [b"\xe0\x80\x9b", b"\xe0\x82\x9b", b"\xc0\x9b", b"\xc1\xbf", b"\xed\xa0\x80",
                  b"\xe0\x9f\xbf", b"\xf0\x8f\xbf\xbf", b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80",
                  b"\x80", b"\xbf", b"\xe8\xa1", b"\xf0\x9f\x98"]


def octal(data):
    return b"".join(b"\\%03o" % byte for byte in data)


# Format characters (Unicode's category Cf: bidirectional overrides and
# isolates, zero-width ones, the soft hyphen, the byte order mark, tags...)
# and the line and paragraph separators, escaped as controls are, in
# either UTF-8 locale: after U+202E a terminal that follows bidirectional
# text shows the rest of the refusal reversed.
FORMATS = [chr(code) for code in range(0x80, 0x110000)
           if unicodedata.category(chr(code)) in ("Cf", "Zl", "Zp")]
for utf8_locale in ("C.UTF-8", "ja_JP.UTF-8"):
    ECHOED += [(utf8_locale, "a".join(FORMATS).encode(),
                b"a".join(octal(character.encode()) for character in FORMATS)),
               (utf8_locale, "表\u202e示\u2028".encode(),
                "表".encode() + b"\\342\\200\\256" + "示".encode() + b"\\342\\200\\250"),
               # Spaces and signs that are no format character: as they are.
               (utf8_locale, "a\u3000\u00a0\u2030z".encode(), "a\u3000\u00a0\u2030z".encode())]
for utf8_locale in ("C.UTF-8", "ja_JP.UTF-8"):
    ECHOED += [(utf8_locale, b"a" + malformed + b"z", b"a" + octal(malformed) + b"z")
               for malformed in MALFORMED_UTF8[:-2]]
    ECHOED += [(utf8_locale, b"a" + cut, b"a" + octal(cut)) for cut in MALFORMED_UTF8[-2:]]
    ECHOED += [(utf8_locale, word.encode(), word.encode()) for word in ("表", "ソ", "é", "😀")]
# EUC-JP: a half-width kana (SS2 and one byte) and a JIS X 0212 character
# (SS3 and two) whole, as a JIS X 0208 one; SS2 or SS3 that make no
# character escaped whole, with the bytes they take.
ECHOED += [("ja_JP.eucJP", b"a\x8e\xb1z", b"a\x8e\xb1z"), ("ja_JP.eucJP", b"a\x8f\xb0\xa1z", b"a\x8f\xb0\xa1z"),
           ("ja_JP.eucJP", "表".encode("euc_jp"), "表".encode("euc_jp")),
           ("ja_JP.eucJP", b"a\x8e\x41z", b"a\\216\\101z"), ("ja_JP.eucJP", b"a\x8f\xb0", b"a\\217\\260"),
           ("ja_JP.eucJP", b"a\x8f\xb0\x1bz", b"a\\217\\260\\033z"), ("ja_JP.eucJP", b"a\xa1", b"a\\241"),
           ("ja_JP.eucJP", b"a\xffz", b"a\\377z")]
LOCALES = {"ja_JP.SJIS": ("ja_JP", "SHIFT_JIS"), "ja_JP.eucJP": ("ja_JP", "EUC-JP"),
           "en_US.ISO-8859-1": ("en_US", "ISO-8859-1"), "ja_JP.UTF-8": ("ja_JP", "UTF-8")}


def refusal_of(locale, echoed):
    """The refusal of an unknown argument shown as `echoed`, in the
    language and character set of `locale`."""
    if locale == "ja_JP.SJIS":
        return sjis("mirokante: 引数 '") + echoed + sjis("' は使えません。" + SEE_HELP_IN_JAPANESE)
    if locale == "ja_JP.UTF-8":
        return "mirokante: 引数 '".encode() + echoed + ("' は使えません。"
                                                        + SEE_HELP_IN_JAPANESE).encode()
    return b"mirokante: unknown argument '" + echoed + b"'; try 'mirokante --help'\n"


class CommandLine(harness.TestCase):
    def setUp(self):
        self.program = harness.options.program
        self.windows = harness.options.windows

    def posix_only(self):
        if self.windows:
            self.skipTest("for the Linux program")

    def test_help(self):
        for form in ["--help", "-h", "/?"] if self.windows else ["--help", "-h"]:
            with self.subTest(form):
                status, out, err = run(self.program, form, env=dict(ENGLISH))
                self.assertEqual((status, err), (0, b""))
                self.assertTrue(out.startswith(ENGLISH_USAGE), out[:60])
                self.assertIn(b"man mirokante", out, "the usage names the manual")
                self.assertIn(b"--version", out, "the usage names the options")

    def test_version(self):
        self.assertEqual(run(self.program, "--version"),
                         (0, f"mirokante {VERSION}\n".encode(), b""))

    def test_refusals(self):
        for arguments, said in REFUSALS + ([] if self.windows else POSIX_REFUSALS):
            with self.subTest(arguments=arguments):
                self.assertEqual(run(self.program, *arguments, env=dict(ENGLISH)),
                                 (2, b"", f"mirokante: {said}; try 'mirokante --help'\n".encode()))

    def test_into_a_full_non_blocking_pipe(self):
        self.posix_only()
        for arguments, opening in ((["--help"], ENGLISH_USAGE),
                                   (["--version"], f"mirokante {VERSION}\n".encode())):
            with self.subTest(arguments=arguments):
                status, out, err = into_full_nonblocking_pipe(self.program, *arguments)
                self.assertEqual((status, err), (0, b""))
                self.assertTrue(out.startswith(opening), out[:60])

    def test_languages_of_help(self):
        self.assert_no_failures(languages_of_help(self.program, self.windows))

    def test_japanese_refusals(self):
        self.posix_only()
        self.assert_no_failures(japanese_refusals(self.program))

    def test_arguments_echoed_by_character(self):
        plain = {k: v for k, v in ENGLISH.items() if k != "LANG"}
        if self.windows:
            # The arguments come as UTF-16, and are echoed in Shift_JIS on a
            # Japanese system (which Wine takes from an installed locale).
            with tempfile.TemporaryDirectory() as folder:
                subprocess.run(["localedef", "--no-warnings=ascii", "-i", "ja_JP", "-f", "UTF-8",
                                os.path.join(folder, "ja_JP.UTF-8")], check=True)
                env = dict(plain, LOCPATH=folder, LC_ALL="ja_JP.UTF-8")
                for word in ("表示", "ソ", "能", "十"):
                    with self.subTest(word):
                        self.assertEqual(run(self.program, "--" + word, env=env),
                                         (2, b"", refusal_of("ja_JP.SJIS", sjis("--" + word))))
            return
        with tempfile.TemporaryDirectory() as folder:
            for name, (language, charset) in LOCALES.items():
                subprocess.run(["localedef", "--no-warnings=ascii", "-i", language, "-f", charset,
                                os.path.join(folder, name)], check=True)
            for locale, argument, echoed in ECHOED:
                with self.subTest(locale=locale, argument=argument):
                    env = dict(plain, LOCPATH=folder, LANG=locale)
                    self.assertEqual(run(self.program, os.fsdecode(argument), env=env),
                                     (2, b"", refusal_of(locale, echoed)))
            # Usage in English where Japanese cannot be written.
            status, out, _ = run(self.program, "--help",
                                 env=dict(plain, LOCPATH=folder, LANG="ja_JP.eucJP"))
            self.assertEqual(status, 0)
            self.assertTrue(out.startswith(ENGLISH_USAGE), out[:60])

    def test_version_on_a_full_disk(self):
        with open("/dev/full", "wb") as full:
            status, _, err = run(self.program, "--version", stdout=full)
        self.assertEqual(status, 1)
        self.assertTrue(err.startswith(b"mirokante: cannot write standard output: "), err)


if __name__ == "__main__":
    parser = harness.program_options()
    parser.add_argument("--windows", action="store_true", help="a Windows program: /? is help")
    sys.exit(harness.run_tests(parser))

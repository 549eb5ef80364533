#!/usr/bin/python3
"""The pictures in docs/screens are the screens of the program as built: they
are drawn again from it and must match the files byte for byte. Where one
does not, the failure shows the first line that differs, the kept file's
above the one drawn now, and says to draw them again only where the
program's screens are the model's (were they not, a redraw would keep a
fault in the pictures)."""
import pathlib
import subprocess
import sys
import tempfile

import harness
import session_cases

REDRAW = ("draw them again with: /usr/bin/python3 tools/screen_pictures.py "
          "--program build/mirokante --out docs/screens")


def screens_are_the_models():
    """Whether the program shows the model's screens through every item
    (the sessions test's every_item case)."""
    typed, shown = session_cases.cases()["every_item"]
    run = harness.run_program(harness.options.program, input=typed.encode("cp932"),
                              stdout=subprocess.PIPE, timeout=120)
    return run.returncode == 0 and run.stdout == shown.encode("cp932")


class ScreenPictures(harness.TestCase):
    def test_pictures_are_the_screens_of_the_program(self):
        source = pathlib.Path(harness.options.source)
        kept = source / "docs" / "screens"
        tool = source / "tools" / "screen_pictures.py"
        with tempfile.TemporaryDirectory() as folder:
            drawing = subprocess.run([sys.executable, str(tool), "--program",
                                      *harness.options.program, "--out", folder],
                                     capture_output=True, text=True, timeout=120)
            self.assertEqual(drawing.returncode, 0, f"drawing the pictures failed:\n"
                                                    f"{drawing.stdout}{drawing.stderr}")
            drawn = {p.name: p.read_bytes() for p in pathlib.Path(folder).glob("*.svg")}
        failures = []
        for name in sorted(set(drawn) | {p.name for p in kept.glob("*.svg")}):
            if name not in drawn:
                failures.append(f"docs/screens/{name}: the program no longer shows this screen")
            elif not (kept / name).exists():
                failures.append(f"docs/screens/{name}: missing")
            elif (kept / name).read_bytes() != drawn[name]:
                where, lines = harness.differing_line(drawn[name], (kept / name).read_bytes(),
                                                      ("kept", "drawn"))
                failures.append(f"docs/screens/{name}: the kept picture and the one drawn now "
                                f"{where.replace('differs', 'differ', 1)}\n{lines}")
        if failures:
            advice = (REDRAW if screens_are_the_models() else
                      "the program's screens are not the model's (the sessions test says where): "
                      "mend them first, then draw the pictures again")
            self.assert_no_failures(failures, advice)


if __name__ == "__main__":
    parser = harness.program_options()
    parser.add_argument("--source", required=True, help="the checkout")
    sys.exit(harness.run_tests(parser))

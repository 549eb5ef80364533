#!/usr/bin/python3
"""The pictures in docs/screens are the screens of the program as built: they
are drawn again from it and must match the files byte for byte."""
import pathlib
import subprocess
import sys
import tempfile

import harness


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
                failures.append(f"docs/screens/{name} (expected: as the program draws it now) "
                                + harness.first_difference((kept / name).read_bytes(),
                                                           drawn[name]))
        self.assert_no_failures(failures, "regenerate them with: /usr/bin/python3 "
                                "tools/screen_pictures.py --program build/mirokante "
                                "--out docs/screens")


if __name__ == "__main__":
    parser = harness.program_options()
    parser.add_argument("--source", required=True, help="the checkout")
    sys.exit(harness.run_tests(parser))

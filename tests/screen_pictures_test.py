#!/usr/bin/python3
"""The pictures in docs/screens are the screens of the program as built: they
are drawn again from it and must match the files byte for byte."""
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import report, required_options  # noqa: E402


def main():
    args = required_options("--program", "--source")
    source = pathlib.Path(args.source)
    kept = source / "docs" / "screens"
    tool = source / "tools" / "screen_pictures.py"
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, str(tool), "--program", args.program, "--out", folder],
                       check=True, timeout=120)
        drawn = {p.name: p.read_bytes() for p in pathlib.Path(folder).glob("*.svg")}
    failures = []
    for name in sorted(set(drawn) | {p.name for p in kept.glob("*.svg")}):
        if name not in drawn:
            failures.append(f"docs/screens/{name}: the program no longer shows this screen")
        elif not (kept / name).exists():
            failures.append(f"docs/screens/{name}: missing")
        elif (kept / name).read_bytes() != drawn[name]:
            failures.append(f"docs/screens/{name}: differs from the screen the program shows now")
    if failures:
        failures.append("regenerate them with: /usr/bin/python3 tools/screen_pictures.py "
                        "--program build/mirokante --out docs/screens")
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())

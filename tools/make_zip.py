#!/usr/bin/env python3
"""Packs the Windows program into the zip a user downloads:

    python3 tools/make_zip.py --exe build/mirokante.exe --guide docs/windows-readme.ja.txt \
        --license LICENSE --out dist/mirokante-0.0-windows-x64.zip

The zip holds one folder, named after the zip, with mirokante.exe, README.txt
(the Japanese guide for Windows users) and LICENSE.txt; the texts are UTF-8 with
a byte-order mark and CR LF line ends, so that Notepad on any Windows shows
them. Every entry carries the time of SOURCE_DATE_EPOCH (the commit's), so
the same files always give the same zip."""
import argparse
import pathlib
import sys
import zipfile

from zip_entries import add, entry_time

BYTE_ORDER_MARK = "\ufeff"


def windows_text(text):
    return (BYTE_ORDER_MARK + text.replace("\r\n", "\n").replace("\n", "\r\n")).encode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--guide", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    date_time = entry_time()
    out = pathlib.Path(args.out)
    folder = out.name.removesuffix(".zip")
    guide = pathlib.Path(args.guide).read_text(encoding="utf-8")
    licence = pathlib.Path(args.license).read_text(encoding="utf-8")
    with zipfile.ZipFile(out, "w") as archive:
        add(archive, f"{folder}/mirokante.exe", pathlib.Path(args.exe).read_bytes(), date_time,
            executable=True)
        add(archive, f"{folder}/README.txt", windows_text(guide), date_time)
        add(archive, f"{folder}/LICENSE.txt", windows_text(licence), date_time)
    return 0


if __name__ == "__main__":
    sys.exit(main())

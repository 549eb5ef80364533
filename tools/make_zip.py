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
import os
import pathlib
import sys
import time
import zipfile

BYTE_ORDER_MARK = "\ufeff"


def windows_text(text):
    return (BYTE_ORDER_MARK + text.replace("\r\n", "\n").replace("\n", "\r\n")).encode("utf-8")


def add(archive, name, data, date_time, executable=False):
    entry = zipfile.ZipInfo(name, date_time)
    entry.compress_type = zipfile.ZIP_DEFLATED
    entry.create_system = 3  # Unix, so that the permissions below mean what they say
    entry.external_attr = (0o100755 if executable else 0o100644) << 16
    archive.writestr(entry, data, compresslevel=9)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--guide", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    # Zip times have no zone and start in 1980.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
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

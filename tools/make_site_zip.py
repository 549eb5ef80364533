#!/usr/bin/env python3
"""Packs the web page's site into the zip a user downloads:

    python3 tools/make_site_zip.py --site build-web/site --out dist/mirokante-0.0-web.zip

The zip holds one folder, named after the zip, with every file of the site
as it is (index.html at its top), in byte order of their names, each at the
time of SOURCE_DATE_EPOCH, so the same site always gives the same zip."""
import argparse
import pathlib
import sys
import zipfile

from zip_entries import add, entry_time


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    out = pathlib.Path(args.out)
    folder = out.name.removesuffix(".zip")
    if not (site / "index.html").is_file():
        print(f"make_site_zip.py: {site} has no index.html", file=sys.stderr)
        return 1
    files = sorted((path for path in site.rglob("*") if path.is_file()),
                   key=lambda path: path.relative_to(site).as_posix().encode())
    with zipfile.ZipFile(out, "w") as archive:
        for path in files:
            add(archive, f"{folder}/{path.relative_to(site).as_posix()}", path.read_bytes(),
                entry_time())
    return 0


if __name__ == "__main__":
    sys.exit(main())

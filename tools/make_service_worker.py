#!/usr/bin/env python3
"""Writes the site's service worker from web/service-worker.js: the list of
every file of the site, and a cache name of the release's version and the
first 16 hex digits of a SHA-256 over the files' names and bytes, so that a
changed site is a changed worker.

    tools/make_service_worker.py --site SITE --version VERSION --template web/service-worker.js
"""
import argparse
import hashlib
import json
import pathlib
import sys

WORKER = "service-worker.js"


def site_files(site):
    """Every file of the site but the worker, by its path from the top, in
    byte order."""
    return sorted((path.relative_to(site).as_posix() for path in site.rglob("*")
                   if path.is_file() and path.name != WORKER), key=lambda name: name.encode())


def main():
    parser = argparse.ArgumentParser()
    for option in ("--site", "--version", "--template"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    files = site_files(site)
    digest = hashlib.sha256()
    for name in files:
        content = (site / name).read_bytes()
        digest.update(f"{name}\0{len(content)}\0".encode() + content)
    worker = pathlib.Path(args.template).read_text(encoding="utf-8")
    worker = worker.replace("@RELEASE@", f"{args.version} {digest.hexdigest()[:16]}")
    worker = worker.replace("@FILES@", json.dumps(files))
    (site / WORKER).write_text(worker, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

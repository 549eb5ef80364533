#!/usr/bin/env python3
"""Packs a commit's tree into the source tarball:

    python3 tools/make_tarball.py --repo . --commit HEAD --prefix mirokante-0.0/ \
        --out dist/mirokante-0.0.tar.gz

The files are the blobs exactly as committed, read with git's plumbing, so no
setting of the releaser's (core.autocrlf, attributes, tar.umask, the gzip
command, a replace ref) changes a byte. Folders are 0755, files 0644 (0755 where committed
executable), owned by root, all dated SOURCE_DATE_EPOCH; the gzip header holds
no name and that date."""
import argparse
import gzip
import io
import os
import subprocess
import sys
import tarfile


def git(repo, *arguments, stdin=None):
    # The commit's own objects, not what a local replace ref puts in their place.
    return subprocess.run(["git", "--no-replace-objects", "-C", repo, *arguments], input=stdin,
                          capture_output=True, check=True).stdout


def tree_entries(repo, commit):
    """(mode, object, path) of every file of the commit, in git's order."""
    listing = git(repo, "ls-tree", "-r", "-z", "--full-tree", commit)
    for record in listing.split(b"\0"):
        if record:
            meta, path = record.split(b"\t", 1)
            mode, kind, name = meta.split(b" ")
            if kind == b"blob":
                yield mode.decode(), name.decode(), path.decode("utf-8")


def blobs(repo, names):
    """Each blob's bytes, in the order named, from one git process."""
    batch = git(repo, "cat-file", "--batch", stdin="".join(n + "\n" for n in names).encode())
    at = 0
    for _ in names:
        header_end = batch.index(b"\n", at)
        size = int(batch[at:header_end].split(b" ")[2])
        start = header_end + 1
        yield batch[start:start + size]
        at = start + size + 1


def member(name, date, kind=tarfile.REGTYPE, mode=0o644, size=0):
    info = tarfile.TarInfo(name)
    info.type, info.mode, info.size, info.mtime = kind, mode, size, date
    info.uid = info.gid = 0
    info.uname = info.gname = "root"
    return info


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repo", required=True)
    parser.add_argument("--commit", required=True)
    parser.add_argument("--prefix", required=True, help="the folder everything is in, ending in /")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    date = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    entries = list(tree_entries(args.repo, args.commit))
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.PAX_FORMAT) as archive:
        folders = {args.prefix}
        archive.addfile(member(args.prefix, date, tarfile.DIRTYPE, 0o755))
        contents = blobs(args.repo, [name for _, name, _ in entries])
        for (mode, _, path), content in zip(entries, contents):
            parts = path.split("/")
            for depth in range(1, len(parts)):
                folder = args.prefix + "/".join(parts[:depth]) + "/"
                if folder not in folders:
                    folders.add(folder)
                    archive.addfile(member(folder, date, tarfile.DIRTYPE, 0o755))
            name = args.prefix + path
            if mode == "120000":
                link = member(name, date, tarfile.SYMTYPE, 0o777)
                link.linkname = content.decode("utf-8")
                archive.addfile(link)
            else:
                archive.addfile(member(name, date, mode=0o755 if mode == "100755" else 0o644,
                                       size=len(content)), io.BytesIO(content))
    with open(args.out, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9,
                           mtime=date) as packed:
            packed.write(data.getvalue())
    return 0


if __name__ == "__main__":
    sys.exit(main())

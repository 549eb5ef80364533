#!/usr/bin/env python3
"""The release folder's archives give every user the same files: SHA256SUMS
lists the artefacts in byte order, and in every archive (the zips, the
Debian package's two tarballs, the source tarball, the Debian source
package's tarball) folders are 0755 and
files 0644, or 0755 where they are programs.
    tests/archive_modes.py --dist DIST-FOLDER"""
import io
import pathlib
import stat
import subprocess
import sys
import tarfile
import zipfile

import harness

FILE_MODES = (0o644, 0o755)


def tar_modes(data):
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        for entry in archive.getmembers():
            yield entry.name, entry.isdir(), entry.issym(), entry.mode


def zip_modes(path):
    with zipfile.ZipFile(path) as archive:
        for entry in archive.infolist():
            mode = entry.external_attr >> 16
            yield entry.filename, entry.is_dir(), stat.S_ISLNK(mode), stat.S_IMODE(mode)


class ArchiveModes(harness.TestCase):
    def test_modes_and_order(self):
        dist = pathlib.Path(harness.options.dist)
        names = [line.split()[1] for line in (dist / "SHA256SUMS").read_text().splitlines()]
        self.assertEqual(names, sorted(names, key=str.encode), "SHA256SUMS in byte order")
        archives = {}
        for name in names:
            path = dist / name
            if name.endswith(".zip"):
                archives[name] = zip_modes(path)
            elif name.endswith((".tar.gz", ".tar.xz")):
                archives[name] = tar_modes(path.read_bytes())
            elif name.endswith(".deb"):
                for part in ("--ctrl-tarfile", "--fsys-tarfile"):
                    data = subprocess.run(["dpkg-deb", part, str(path)], capture_output=True,
                                          check=True).stdout
                    archives[f"{name} {part}"] = tar_modes(data)
        self.assert_no_failures(
            f"{archive}: {entry} has mode {mode:04o}" for archive, entries in archives.items()
            for entry, is_folder, is_link, mode in entries
            if not is_link and ((mode != 0o755) if is_folder else (mode not in FILE_MODES)))


if __name__ == "__main__":
    sys.exit(harness.run_tests(harness.required_options("--dist")))

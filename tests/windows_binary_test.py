#!/usr/bin/env python3
"""Checks the built Windows executable: it carries icon group 101 with one
32 x 32 image of 16 colours, it needs no DLL beyond Windows' own, and it is
loaded at a random address with its data not executable."""
import argparse
import re
import struct
import subprocess
import sys

import harness
from expected_screens import VERSION

WINDOWS_OWN_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "user32.dll", "advapi32.dll",
                    "ntdll.dll"}


def resource(wrestool, exe, kind, name):
    return subprocess.run([wrestool, "-x", f"--type={kind}", f"--name={name}", "--raw", exe],
                          check=True, capture_output=True).stdout


def check_icon(exe, wrestool):
    listing = subprocess.run([wrestool, "-l", exe], check=True, capture_output=True,
                             text=True).stdout
    if "--type=14 --name=101 " not in listing:
        return [f"no icon group 101 in:\n{listing}"]
    group = resource(wrestool, exe, 14, 101)
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    if kind != 1 or count != 1:
        return [f"icon group 101 holds {count} images of kind {kind}, expected one icon"]
    width, height, colours, _, _, bits, _, image_id = struct.unpack_from("<BBBBHHIH", group, 6)
    failures = []
    if (width, height, colours, bits) != (32, 32, 16, 4):
        failures.append(f"icon is {width} x {height}, {colours} colours at {bits} bits a pixel")
    image = resource(wrestool, exe, 3, image_id)
    _, image_width, image_height, _, image_bits = struct.unpack_from("<IiiHH", image, 0)
    if (image_width, image_height // 2, image_bits) != (32, 32, 4):
        failures.append(f"icon image is {image_width} x {image_height // 2} at {image_bits} bits")
    return failures


def check_imports(exe, objdump):
    headers = subprocess.run([objdump, "-p", exe], check=True, capture_output=True,
                             text=True).stdout
    dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
    if not dlls:
        return ["no imported DLL found at all"]
    foreign = sorted(d for d in dlls if d not in WINDOWS_OWN_DLLS and not d.startswith("api-ms-"))
    return [f"needs DLLs that Windows does not have: {foreign}"] if foreign else []


def check_security_flags(exe, objdump):
    headers = subprocess.run([objdump, "-p", exe], check=True, capture_output=True,
                             text=True).stdout
    flags = set(re.findall(r"^\t+([A-Z_]+)$", headers.split("DllCharacteristics", 1)[-1]
                           .split("SizeOfStackReserve", 1)[0], re.MULTILINE))
    wanted = {"DYNAMIC_BASE", "NX_COMPAT"}
    if re.search(r"^Magic\s+020b", headers, re.MULTILINE):  # 64-bit: the whole address space
        wanted.add("HIGH_ENTROPY_VA")
    missing = sorted(wanted - flags)
    return [f"DllCharacteristics lack {missing} (has {sorted(flags)})"] if missing else []


def check_version_resource(exe, wrestool, version):
    """Explorer's Details tab: the version resource, in Japanese and
    Unicode, with the version of project()."""
    data = resource(wrestool, exe, 16, 1)
    strings = data.decode("utf-16-le", "replace")
    failures = []
    wanted = {"ProductVersion": version, "FileVersion": version,
              "ProductName": "ミロカンテ・ヨルスバ", "OriginalFilename": "mirokante.exe"}
    for key, value in wanted.items():
        if f"{key}\0" not in strings or f"{value}\0" not in strings.split(f"{key}\0", 1)[1][:80]:
            failures.append(f"version resource: no {key} {value!r}")
    for key in ("FileDescription", "LegalCopyright", "041104B0", "Translation"):
        if key not in strings:
            failures.append(f"version resource: no {key}")
    words = [int(part) for part in version.split(".")] + [0] * (4 - version.count(".") - 1)
    # VS_FIXEDFILEINFO: its signature, its structure version, then the file
    # and product versions, each two 32-bit halves of two 16-bit words.
    wanted_words = struct.pack("<4H", words[1], words[0], words[3], words[2]) * 2
    fixed = data.find(b"\xbd\x04\xef\xfe")
    if fixed < 0 or data[fixed + 8:fixed + 24] != wanted_words:
        failures.append(f"version resource: the file and product versions are not "
                        f"{'.'.join(map(str, words))}")
    return failures


class WindowsBinary(harness.TestCase):
    def test_icon(self):
        self.assert_no_failures(check_icon(harness.options.exe, harness.options.wrestool))

    def test_imports(self):
        self.assert_no_failures(check_imports(harness.options.exe, harness.options.objdump))

    def test_security_flags(self):
        self.assert_no_failures(check_security_flags(harness.options.exe, harness.options.objdump))

    def test_version_resource(self):
        self.assert_no_failures(check_version_resource(harness.options.exe,
                                                       harness.options.wrestool, VERSION))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--wrestool", default="wrestool")
    sys.exit(harness.run_tests(parser))

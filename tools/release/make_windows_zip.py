#!/usr/bin/python3
"""Packs the Windows release archive, zorvane-VERSION-win32.zip, holding
zorvane-VERSION/ with the programs, README.txt and SHA256SUMS.

README.txt is written as Notepad reads it on every Windows version: UTF-8
with a byte-order mark and CRLF line ends. Entries carry a fixed time, so
the same inputs give the same archive.
Usage: make_windows_zip.py --version V --out DIR --readme README.txt PROGRAM...
"""

import argparse
import hashlib
import os
import zipfile

FIXED_TIME = (2026, 1, 1, 0, 0, 0)


def readme_for_windows(path, version):
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("@VERSION@", version)
    return "\ufeff".encode("utf-8") + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    files = []
    for program in args.programs:
        with open(program, "rb") as f:
            files.append((os.path.basename(program), f.read()))
    files.append(("README.txt", readme_for_windows(args.readme, args.version)))
    sums = "".join("%s  %s\n" % (hashlib.sha256(data).hexdigest(), name) for name, data in files)
    files.append(("SHA256SUMS", sums.encode("ascii")))

    folder = "zorvane-%s" % args.version
    os.makedirs(args.out, exist_ok=True)
    target = os.path.join(args.out, folder + "-win32.zip")
    partial = target + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in files:
            entry = zipfile.ZipInfo("%s/%s" % (folder, name), FIXED_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            archive.writestr(entry, data)
    os.replace(partial, target)
    print(target)


if __name__ == "__main__":
    main()

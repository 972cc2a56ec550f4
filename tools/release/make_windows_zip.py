#!/usr/bin/python3
"""Packs the Windows release archive, zorvane-VERSION-win32.zip, holding
zorvane-VERSION/ with the programs, README.txt, zorvane-file.txt (the
manual, rendered from the man page with groff), zoneinfo/ (the IANA zones'
TZif files, which Windows does not keep and --zone reads) and SHA256SUMS.

The texts are written as Notepad reads them on every Windows version:
UTF-8 with a byte-order mark and CRLF line ends. Entries carry a fixed time,
so the same inputs give the same archive.
Usage: make_windows_zip.py --version V --out DIR --readme README.txt
                           --manual zorvane-file.1 --zoneinfo DIR PROGRAM...
"""

import argparse
import hashlib
import os
import subprocess
import zipfile

FIXED_TIME = (2026, 1, 1, 0, 0, 0)


def text_for_windows(text):
    return "\ufeff".encode("utf-8") + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def readme_for_windows(path, version):
    with open(path, encoding="utf-8") as f:
        return text_for_windows(f.read().replace("@VERSION@", version))


def manual_for_windows(man_page):
    """The man page as plain text: ASCII hyphens and quotes (so that options
    copied from it work), no bold or underline, no words hyphenated."""
    result = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-rHY=0", "-ww", man_page],
                            capture_output=True, text=True, check=True)
    if result.stderr:
        raise SystemExit("groff warned about %s:\n%s" % (man_page, result.stderr))
    return text_for_windows(result.stdout)


def zone_files(folder):
    """The TZif files below folder, as (zoneinfo/NAME, bytes): the zones by
    their IANA names, without the posix/ and right/ copies (right/ counts leap
    seconds, which no camera clock does) or the tables that are not TZif."""
    files = []
    for root, dirs, names in os.walk(folder):
        if root == folder:
            dirs[:] = [d for d in dirs if d not in ("posix", "right")]
        dirs.sort()
        for name in sorted(names):
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if data.startswith(b"TZif"):
                relative = os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
                files.append(("zoneinfo/" + relative, data))
    if not any(name == "zoneinfo/Asia/Tokyo" for name, _ in files):
        raise SystemExit("no IANA zone files in %s" % folder)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--manual", required=True, help="the man page to render as zorvane-file.txt")
    parser.add_argument("--zoneinfo", required=True, help="the folder of TZif zone files to put in zoneinfo/")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    files = []
    for program in args.programs:
        with open(program, "rb") as f:
            files.append((os.path.basename(program), f.read()))
    files.append(("README.txt", readme_for_windows(args.readme, args.version)))
    files.append(("zorvane-file.txt", manual_for_windows(args.manual)))
    files.extend(zone_files(args.zoneinfo))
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

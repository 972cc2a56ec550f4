"""The Windows release archive, opened as a user gets it: its name carries
the version record's version; it holds exactly the two programs, README.txt,
the manual zorvane-file.txt, the zone files of zoneinfo/ and SHA256SUMS; README.txt is Japanese and
English text that Notepad shows correctly (UTF-8 with a byte-order mark,
CRLF line ends), and so is the manual, which the console program's --help
names and which describes every option; the sums are right;
both programs are the build's, stripped 32-bit PE (i386) programs of the
right subsystem that import no DLL beyond Windows' own.

Usage: test_windows_zip.py WIN32_BUILD_DIR [unittest arguments...]
"""

import hashlib
import os
import re
import struct
import unittest
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
import path_argument_main

BUILD = None  # set from the command line

# DLLs that every Windows has: the system's own, never shipped with a program
# (bcrypt.dll, the system's hashing, since Windows Vista).
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "shell32.dll",
               "shlwapi.dll", "ole32.dll", "oleaut32.dll", "advapi32.dll", "msvcrt.dll", "version.dll",
               "winspool.drv", "uxtheme.dll", "bcrypt.dll"}
IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_GUI, SUBSYSTEM_CONSOLE = 2, 3


def version_record():
    with open(os.path.join(ROOT, "res", "version.h"), encoding="utf-8") as f:
        numbers = dict(re.findall(r"^#define ZORVANE_VERSION_(MAJOR|MINOR|PATCH|BUILD) (\d+)$", f.read(), re.M))
    return ".".join(numbers[part] for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))


class PeImage:
    """The few header fields and the import table of a PE file."""

    def __init__(self, data):
        if data[:2] != b"MZ":
            raise AssertionError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise AssertionError("no PE signature")
        self.machine, sections, _, self.symbol_table, self.symbols, optional_size, _ = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        # PE32: the data directories start 96 bytes into the optional header.
        import_rva = struct.unpack_from("<I", data, optional + 96 + 8)[0]
        self.sections = []
        self.section_names = []
        table = optional + optional_size
        for i in range(sections):
            name, virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))
            # A long name ("/4": an offset into the symbols' string table)
            # belongs to a debug section: .debug_info and the like.
            self.section_names.append(name.rstrip(b"\0").decode("ascii", "replace"))
        self.data = data
        self.imports = self.read_imports(import_rva) if import_rva else []

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise AssertionError("RVA %#x lies in no section" % rva)

    def read_imports(self, rva):
        names = []
        at = self.offset(rva)
        while True:
            descriptor = struct.unpack_from("<IIIII", self.data, at)
            if not any(descriptor):
                return names
            name_at = self.offset(descriptor[3])
            names.append(self.data[name_at:self.data.index(b"\0", name_at)].decode("ascii").lower())
            at += 20


class WindowsZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = version_record()
        cls.folder = "zorvane-%s" % cls.version
        cls.path = os.path.join(BUILD, "package", cls.folder + "-win32.zip")
        if not os.path.exists(cls.path):
            raise AssertionError("%s is missing: build the windows-package target" % cls.path)
        with zipfile.ZipFile(cls.path) as archive:
            if archive.testzip() is not None:
                raise AssertionError("a damaged entry in %s" % cls.path)
            cls.entries = {info.filename: archive.read(info) for info in archive.infolist()}

    def entry(self, name):
        return self.entries["%s/%s" % (self.folder, name)]

    def test_it_holds_exactly_the_programs_the_readme_the_manual_the_zones_and_the_sums(self):
        top = {name for name in self.entries if "/zoneinfo/" not in name}
        self.assertEqual(top, {"%s/%s" % (self.folder, name) for name in
                               ("Zorvane.exe", "zorvane-file.exe", "README.txt", "zorvane-file.txt", "SHA256SUMS")})
        zones = {name.split("/zoneinfo/", 1)[1]: data for name, data in self.entries.items() if "/zoneinfo/" in name}
        for zone in ("Asia/Tokyo", "Europe/Berlin", "America/New_York", "UTC"):
            self.assertIn(zone, zones)
        self.assertEqual([name for name, data in zones.items() if not data.startswith(b"TZif")], [])
        self.assertEqual([name for name in zones if name.startswith(("posix/", "right/"))], [])

    def notepad_text(self, name):
        """The entry NAME as Notepad reads it: UTF-8 with a byte-order mark,
        every line ending in CRLF."""
        data = self.entry(name)
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no UTF-8 byte-order mark")
        self.assertNotRegex(data, rb"[^\r]\n", "a line ends without CR")
        return data[3:].decode("utf-8")

    def test_the_readme_is_japanese_and_english_text_that_notepad_reads(self):
        text = self.notepad_text("README.txt")
        self.assertIn(self.version, text)
        self.assertRegex(text, "[\u3040-\u30ff]", "no Japanese kana")
        self.assertRegex(text, "[\u4e00-\u9fff]", "no kanji")
        for words in ("Zorvane.exe", "zorvane-file", "--verify", "--safe-to-wipe", "Drop photos", "ドロップ", "zorvane-file.txt",
                      "HEIC", "MP4", "DateTimeOriginal"):
            self.assertIn(words, text)

    def test_the_manual_is_plain_text_that_describes_every_option(self):
        text = self.notepad_text("zorvane-file.txt")
        # Rendered for reading, not for a terminal: no overstriking or escape
        # sequences, and ASCII hyphens, so that an option copied from it works.
        self.assertRegex(text, r"^[\x20-\x7e\r\n]*$")
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"):
            self.assertRegex(text, r"(?m)^%s\r$" % heading)
        for option in ("--archive", "--dry-run", "--report", "--verify", "--date-from-name", "--window-rules",
                       "--quiet", "--verbose", "--help", "--version"):
            self.assertIn(option, text)
        # The console program's --help sends its reader to this file.
        self.assertIn(b"zorvane-file.txt", self.entry("zorvane-file.exe"))

    def test_the_sums_are_those_of_the_files(self):
        lines = self.entry("SHA256SUMS").decode("ascii").splitlines()
        listed = dict(reversed(line.split("  ", 1)) for line in lines)
        self.assertEqual(set(listed), {name.split("/", 1)[1] for name in self.entries} - {"SHA256SUMS"})
        for name, digest in listed.items():
            with self.subTest(name=name):
                self.assertEqual(hashlib.sha256(self.entry(name)).hexdigest(), digest)

    def test_both_programs_are_the_builds_static_32_bit_programs(self):
        cases = [  # name in the archive, built file, subsystem
            ("Zorvane.exe", os.path.join(BUILD, "app", "Zorvane.exe"), SUBSYSTEM_GUI),
            ("zorvane-file.exe", os.path.join(BUILD, "cli", "zorvane-file.exe"), SUBSYSTEM_CONSOLE),
        ]
        for name, built, subsystem in cases:
            with self.subTest(name=name):
                data = self.entry(name)
                with open(built, "rb") as f:
                    self.assertEqual(data, f.read(), "not the build's program")
                image = PeImage(data)
                self.assertEqual((image.machine, image.magic), (IMAGE_FILE_MACHINE_I386, PE32_MAGIC))
                self.assertEqual(image.subsystem, subsystem)
                self.assertIn("kernel32.dll", image.imports)
                self.assertLessEqual(set(image.imports), SYSTEM_DLLS)
                # Stripped: no symbol table, no debug sections.
                self.assertEqual((image.symbol_table, image.symbols), (0, 0))
                self.assertEqual([n for n in image.section_names if n.startswith(("/", ".debug"))], [])


if __name__ == "__main__":
    path_argument_main.run(__doc__, lambda path: globals().update(BUILD=path))

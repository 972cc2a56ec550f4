"""The release build as installed: `cmake --install` of the release preset's
build puts zorvane-file, its man page and its completion for bash and zsh
under the prefix; the program is an optimised build without sanitizers that
files into ./photo of the folder it is run in; the man page renders without
warnings.

Usage: test_install.py RELEASE_BUILD_DIR [unittest arguments...]
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
import exif_jpeg
import path_argument_main

BUILD = None  # set from the command line


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="zorvane-prefix-")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True)
        cls.program = os.path.join(cls.prefix, "bin", "zorvane-file")
        cls.man = os.path.join(cls.prefix, "share", "man", "man1", "zorvane-file.1")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, True)

    def test_the_prefix_holds_the_program_the_man_page_and_the_completion_only(self):
        installed = sorted(os.path.relpath(os.path.join(d, n), self.prefix)
                           for d, _, names in os.walk(self.prefix) for n in names)
        self.assertEqual(installed, ["bin/zorvane-file", "share/bash-completion/completions/zorvane-file",
                                     "share/man/man1/zorvane-file.1", "share/zsh/site-functions/_zorvane-file"])
        self.assertTrue(os.access(self.program, os.X_OK))

    def test_it_is_an_optimised_build_without_sanitizers(self):
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            cache = f.read()
        self.assertRegex(cache, r"(?m)^CMAKE_BUILD_TYPE:\w+=Release$")
        with open(self.program, "rb") as f:
            self.assertNotIn(b"__asan_", f.read())

    def test_the_installed_program_files_into_photo_in_the_current_folder(self):
        work = tempfile.mkdtemp(prefix="zorvane-installed-")
        self.addCleanup(shutil.rmtree, work, True)
        os.makedirs(os.path.join(work, "card"))
        photo = exif_jpeg.photo("2013:07:05 09:08:07", b"scan" * 100)
        with open(os.path.join(work, "card", "IMG_1.JPG"), "wb") as f:
            f.write(photo)
        result = subprocess.run([self.program, "card"], cwd=work, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(work, "photo", "2013", "07", "05", "20130705-090807-00.jpg"), "rb") as f:
            self.assertEqual(f.read(), photo)
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "bin", "photo")))

    def test_the_man_page_renders_without_warnings_and_matches_the_version(self):
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", self.man], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        page = subprocess.run(["man", "-l", self.man], capture_output=True, text=True,
                              env=dict(os.environ, MANWIDTH="80")).stdout
        page = re.sub(".\b", "", page)  # bold and underline by overstriking
        for heading in ("NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS"):
            self.assertRegex(page, r"(?m)^%s$" % heading)
        version = subprocess.run([self.program, "--version"], capture_output=True, text=True).stdout
        self.assertRegex(version, r"^zorvane-file \d+\.\d+\.\d+\.\d+\n$")


if __name__ == "__main__":
    path_argument_main.run(__doc__, lambda path: globals().update(BUILD=path))

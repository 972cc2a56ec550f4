#!/usr/bin/python3
"""zorvane-file --window-rules files exactly as the window program does, file
for file: one corpus (real photos and videos of every kind under the names
people find on them, and a burst of one second's photos) is filed twice, by a
real drop onto Zorvane.exe under Wine on a virtual display and by the Windows
console zorvane-file.exe --window-rules under the same Wine, and the two
archives must hold the same names with the same bytes.

Needs ZORVANE_EXE, ZORVANE_WINDOW_PROBE, ZORVANE_FILE_EXE,
ZORVANE_MEDIA_FIXTURES and an X display (tools/display/with-display.sh).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import exif_jpeg
import photos
from cli_support import is_sum_file
from media_corpus import make_media_corpus
from test_drop_window import Session
from wine_session import WINE_RUN, main_on_display, wait_for, windows_path

# The corpus's own photos are of this second too, so the burst's numbers
# follow from the order in which the whole corpus is walked.
BURST_SECOND = "2021:03:04 05:06:07"
BURST_SIZE = 8
SPELLINGS = [".JPG", ".jpg", ".jpeg", ".JPEG"]
# Dropped after the corpus: once the window has filed it, the corpus is done.
LAST_DATE = "2022:12:31 23:59:59"
# Files that the other rules would file and the window passes over, each for
# a rule of its own: another kind, another spelling of a JPEG name, another
# JPEG name, JFIF's segment before the EXIF one, DateTimeDigitized only.
PASSED_OVER = ["phone.heic", "IMG_A.Jpg", "IMG_B.jpe", "jfif-first.jpg", "exif-digitized.jpg"]


def make_corpus(corpus):
    """The media corpus of zorvane-file's tests, a burst of BURST_SECOND in a
    folder of its own (with one photo twice), and an EXIF-first photo that
    holds DateTimeDigitized only."""
    make_media_corpus(corpus, os.environ["ZORVANE_MEDIA_FIXTURES"])
    for i in range(BURST_SIZE):
        photos.write_photo(corpus / "連写" / f"IMG_{i:04d}{SPELLINGS[i % len(SPELLINGS)]}",
                           BURST_SECOND, 64 * 1024)
    (corpus / "連写" / "IMG_0003 のコピー.JPG").write_bytes((corpus / "連写" / "IMG_0003.JPEG").read_bytes())
    (corpus / "exif-digitized.jpg").write_bytes(
        exif_jpeg.jpeg(exif_jpeg.exif_app1(BURST_SECOND, with_capture_date=False), b"digitized only"))


class WindowRulesTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="zorvane-window-rules-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        self.corpus = self.root / "corpus"
        make_corpus(self.corpus)
        self.last = self.root / "last"
        self.last_photo = photos.write_photo(self.last / "last.jpg", LAST_DATE)
        self.dropped = [self.corpus, self.last]

    def file_with_the_cli(self):
        archive = self.root / "cli" / "photo"
        archive.parent.mkdir()
        command = [str(WINE_RUN), os.environ["ZORVANE_FILE_EXE"], "--window-rules",
                   "--archive", windows_path(archive), *map(windows_path, self.dropped)]
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=300,
                                env=dict(os.environ, LC_ALL="ja_JP.UTF-8"))
        output = (result.stdout + result.stderr).decode("utf-8", "replace")
        self.assertEqual(result.returncode, 0, output)
        # zorvane-file keeps each file's sum beside it; the window keeps none.
        return {name: data for name, data in photos.archive_files(archive).items()
                if not is_sum_file(os.path.basename(name))}

    def file_with_the_window(self):
        session = Session(self)
        session.wait_for_idle_loop()
        session.drop(self.dropped)
        last_copy = session.program.archive / photos.archive_name(LAST_DATE, 0)
        wait_for(lambda: last_copy.is_file() and last_copy.read_bytes() == self.last_photo,
                 "the last dropped photo filed", timeout=300, interval=0.25)
        # The window passes over JPEGs that zorvane-file files (PASSED_OVER),
        # and its note below the status line says so; the status line itself
        # is the idle text again.
        text = wait_for(lambda: (t := session.stable_text()) and t - session.note(t) == session.idle_text and t,
                        "the idle text after the batch", timeout=60)
        self.assertTrue(session.note(text), "a note of the JPEGs passed over")
        self.window_archive = session.program.archive
        return session.archive()

    def test_the_cli_with_window_rules_files_a_corpus_exactly_as_a_drop_onto_the_window(self):
        cli = self.file_with_the_cli()
        window = self.file_with_the_window()

        self.assertTrue(window, "the window filed nothing")
        self.assertEqual([n for n in window if is_sum_file(os.path.basename(n))], [], "the window writes no sums")
        self.assertTrue(cli, "zorvane-file filed nothing")
        self.assertEqual(sorted(cli), sorted(window))
        print(f"{len(window)} files in each archive", file=sys.stderr)
        for name, data in window.items():
            self.assertTrue(cli[name] == data, f"{name}: the two copies differ")

        # The comparison covers numbering within a second and each rule in
        # which the window differs from zorvane-file's default.
        burst_prefix = photos.archive_name(BURST_SECOND, 0)[:-len("00.jpg")]
        self.assertGreaterEqual(sum(1 for name in window if name.startswith(burst_prefix)), BURST_SIZE)
        filed = set(window.values())
        for name in PASSED_OVER:
            self.assertFalse((self.corpus / name).read_bytes() in filed, f"the window filed {name}")
        self.seal_and_verify(self.window_archive)

    def seal_and_verify(self, archive):
        """zorvane-file.exe --seal adds the window's archive's sums, changing no
        photo; --verify then finds it clean, and sha256sum -c passes in every
        day folder."""
        before = photos.archive_files(archive)
        results = []
        for mode in ("--seal", "--verify"):
            command = [str(WINE_RUN), os.environ["ZORVANE_FILE_EXE"], mode, "--archive", windows_path(archive)]
            result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=300,
                                    env=dict(os.environ, LC_ALL="ja_JP.UTF-8"))
            output = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
            self.assertEqual(result.returncode, 0, output + result.stderr.decode("utf-8", "replace"))
            results.append(output)
        self.assertIn(f" {len(before)} files sealed now, 0 had sums already, 0 refused", results[0])
        self.assertEqual(results[1].splitlines()[:-1], [], "the sealed archive is not clean")
        after = photos.archive_files(archive)
        self.assertEqual({n: d for n, d in after.items() if not is_sum_file(os.path.basename(n))}, before)
        folders = {os.path.dirname(name) for name in before}
        for folder in folders:
            check = subprocess.run(["sha256sum", "--strict", "-c", "manifest-sha256.txt"], cwd=archive / folder,
                                   capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, f"{folder}: {check.stdout}{check.stderr}")
            self.assertEqual(len(check.stdout.splitlines()), len([n for n in before if os.path.dirname(n) == folder]))


if __name__ == "__main__":
    main_on_display()

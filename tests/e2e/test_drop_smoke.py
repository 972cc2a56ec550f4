#!/usr/bin/python3
"""Zorvane.exe end to end, briefly: the real program starts and shows its
window, takes one real X drop of folders with Japanese names, files their
photos exactly, says below its status line that one photo could not be
filed, and ends with exit code 0 on Esc. Short enough to run the
32-bit build in an emulated i386 machine (tools/i386/i386-tests.sh).

The names hold characters whose second byte in code page 932 is '\\'
(ソ, 表), which the program reads through the Japanese ANSI code page.
Needs ZORVANE_EXE, ZORVANE_WINDOW_PROBE and an X display.
"""
import shutil
import sys
import tempfile
import time
import unittest
from pathlib import Path

import photos
from test_drop_window import Session
from wine_session import main_on_display, press, screenshot, wait_for

SAME_SECOND = "2023:11:03 10:20:30"


class DropSmokeTest(unittest.TestCase):
    def test_japanese_named_folders_dropped_are_filed_exactly_and_esc_ends_with_0(self):
        root = Path(tempfile.mkdtemp(prefix="zorvane-smoke-"))
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        # Folders in drop order, each with photos of their own dates and one
        # of SAME_SECOND, whose numbers in the archive follow the drop order.
        folders = {
            "ソニー 表彰式": ["一日目/写真 01.JPG", "一日目/写真 02.JPG", "二日目/表紙.jpg"],
            "カード": ["DCIM/IMG_0001.JPG", "DCIM/IMG_0002.JPG"],
            "plain card": ["img 1.jpeg", "img 2.jpeg"],
        }
        filed = []
        number = 0
        for folder, names in folders.items():
            for name in names:
                date = photos.dated(number)
                filed.append((date, photos.write_photo(root / folder / name, date)))
                number += 1
            same = photos.write_photo(root / folder / "同じ秒.jpg", SAME_SECOND,
                                      tag=folder.encode())
            filed.append((SAME_SECOND, same))
        # A copy of a photo the archive already holds is not filed again.
        first_same = (root / "ソニー 表彰式" / "同じ秒.jpg").read_bytes()
        (root / "plain card" / "コピー.jpg").write_bytes(first_same)
        (root / "カード" / "メモ.txt").write_text("not a photo")
        expected = photos.expected_archive(filed)
        # One photo can't be filed: a file stands where its year folder
        # belongs. The window then says so below the status line.
        photos.write_photo(root / "カード" / "DCIM" / "OLD_0001.JPG", "2001:02:03 04:05:06")
        blocker = b"a file where the year folder belongs"
        expected["2001"] = blocker

        session = Session(self)
        (session.program.archive / "2001").write_bytes(blocker)
        session.wait_for_idle_loop()
        started = time.monotonic()
        session.drop([root / folder for folder in folders])
        wait_for(lambda: session.archive_count() >= len(expected), "the drop filed",
                 timeout=120, interval=0.1)
        text = wait_for(lambda: (t := session.stable_text()) and session.note(t) and t,
                        "idle text with the note below it", timeout=60)
        print(f"{len(expected) - 1} photos filed {time.monotonic() - started:.1f} s after the drop",
              file=sys.stderr)
        screenshot("smoke-filed")
        self.assertEqual(text - session.note(text), session.idle_text)

        archive = session.archive()
        self.assertEqual(sorted(archive), sorted(expected))
        self.assertTrue(archive == expected, "archived bytes differ from the sources")
        press("Escape")
        self.assertEqual(session.program.wait_for_exit(60), 0, session.program.log())


if __name__ == "__main__":
    main_on_display()

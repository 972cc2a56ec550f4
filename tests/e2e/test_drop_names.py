#!/usr/bin/python3
"""Zorvane.exe takes a drop of names its ANSI code page can't hold: each
is walked by its short (8.3) name, never by a best-fit stand-in ("Café
Zürich" read as "Cafe Zurich", another folder beside it), and the archive
holds exactly the dropped photos, with no note below the status line. Run
in the product's code page (932) and in 1252.

Wine gives every name that is not a plain 8.3 one a short name of its own
making, on every volume (its file layer makes them; there is no setting to
turn that off), so a drop here always finds one. Where a volume keeps none,
the window fails such a name as name-not-representable and counts it in
the note: engine/os's testing hook takes that volume's place in
tests/engine/ansi_names_test.cpp.
Needs ZORVANE_EXE, ZORVANE_WINDOW_PROBE and an X display.
"""
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import photos
from test_drop_window import FRAME_TITLE, Session
from wine_session import main_on_display, screenshot, wait_for

# What the frame's title reads in code page 1252, which lacks its Japanese.
FRAME_TITLE_1252 = "?? - Zorvane"


class DroppedNamesTest(unittest.TestCase):
    def drop_names(self, locale, title):
        root = Path(tempfile.mkdtemp(prefix="zorvane-names-"))
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        # Each dropped: a path below root, and its photos' paths below that
        # ("" for a dropped file).
        dropped = {
            "Café Zürich": ["IMG_0001.JPG", "sous-dossier été/IMG_0002.JPG"],
            "사진 모음": ["IMG_0003.JPG"],
            "📷 여행 🌏.jpg": [""],
            "plain card": ["Ωmega long name.jpg", "cafe.jpg"],
        }
        filed = []
        for number, (top, names) in enumerate((t, n) for t, ns in dropped.items() for n in ns):
            path = root / top / names if names else root / top
            filed.append((photos.dated(number), photos.write_photo(path, photos.dated(number))))
        # The folder "Café Zürich" best-fits onto in code page 932: never dropped, never filed.
        photos.write_photo(root / "Cafe Zurich" / "IMG_0001.JPG", "1999:09:09 09:09:09")
        expected = photos.expected_archive(filed)

        session = Session(self, locale=locale, title=title)
        session.wait_for_idle_loop()
        session.drop([root / top for top in dropped])
        wait_for(lambda: session.archive_count() >= len(expected), "the drop filed", timeout=120, interval=0.1)
        # Back to the idle text, with no note: nothing failed.
        wait_for(lambda: session.stable_text() == session.idle_text, "idle text", timeout=60, interval=0.1)
        time.sleep(1)
        screenshot("drop-names-" + locale)
        text = wait_for(session.stable_text, "the status text holding still", timeout=30, interval=0.1)
        self.assertEqual(text, session.idle_text, "no note below the status line")
        archive = session.archive()
        self.assertEqual(sorted(archive), sorted(expected))
        self.assertTrue(archive == expected, "archived bytes differ from the sources")

    def test_in_code_page_932_every_name_is_filed_by_its_short_name(self):
        self.drop_names("ja_JP.UTF-8", FRAME_TITLE)

    def test_in_code_page_1252_every_name_is_filed_by_its_own_or_its_short_name(self):
        self.drop_names("C.UTF-8", FRAME_TITLE_1252)


if __name__ == "__main__":
    main_on_display()

#!/usr/bin/python3
"""Zorvane.exe end to end: the real program under Wine on a virtual X display,
real drops (XDND, which Wine turns into WM_DROPFILES), real keys and clicks,
and the archive that lands beside a private copy of the program.

Needs ZORVANE_EXE, ZORVANE_WINDOW_PROBE and an X display (tools/display/with-display.sh);
screenshots go to ZORVANE_ARTIFACTS.
"""
import contextlib
import os
import shutil
import sys
import tempfile
import time
import unittest
from pathlib import Path

from Xlib import X, display as xdisplay

import exif_jpeg
import mounts
import photos
from wine_session import (RunningProgram, click, close_box_centre, press,
                          red_pixels, screenshot, wait_for)
import xdnd_drop

FRAME_TITLE = "無題 - Zorvane"
ABOUT_TITLE = "バージョン情報 Zorvane"
WORKING_SIZE = (0, 0, 400, 400)  # x, y, width, height
# Where the status text may be, from the view window's outer corner: it
# starts at (40, 40); 24 characters of 10 point Arial stay well inside.
TEXT_BOX = (40, 40, 40 + 220, 40 + 24)
SEARCH_BOX = (0, 0, 380, 150)  # the part of the view searched for red
MARGIN = 2
# Cards of photos: enough files that a batch lasts seconds under Wine (the
# cost is per file; the bytes of a photo matter little).
CARD_COUNT = 24
PHOTOS_PER_CARD = 100
PHOTO_SIZE = 32 * 1024

NOTE_DISK_MIB = 2  # the small archive disks of the note's tests
SOURCES = None  # the shared, read-only source photos (setUpModule)


def setUpModule():
    global SOURCES
    SOURCES = tempfile.TemporaryDirectory(prefix="zorvane-e2e-")
    for card in range(CARD_COUNT):
        for i in range(PHOTOS_PER_CARD):
            number = card * PHOTOS_PER_CARD + i
            photos.write_photo(card_folder(card) / f"IMG_{i:04d}.JPG", photos.dated(number),
                               PHOTO_SIZE)


def tearDownModule():
    SOURCES.cleanup()


def card_folder(card):
    return Path(SOURCES.name) / "cards" / f"card {card:02d}"


def cards():
    """The card folders, in drop order, and their photos as (date, bytes)
    in filing order."""
    folders = [card_folder(card) for card in range(CARD_COUNT)]
    filed = [(photos.dated(card * PHOTOS_PER_CARD + i),
              (card_folder(card) / f"IMG_{i:04d}.JPG").read_bytes())
             for card in range(CARD_COUNT) for i in range(PHOTOS_PER_CARD)]
    return folders, filed


class Session:
    """One private copy of the program on screen, ready for drops."""

    def __init__(self, test, on_start=None, prepare=None, locale="ja_JP.UTF-8", title=FRAME_TITLE):
        """ON_START(display), if given, runs on the display just before the
        program starts; PREPARE(folder) in the program's folder before that.
        LOCALE: the program's (its code pages); TITLE: its frame's in them."""
        self.test = test
        self.display = xdisplay.Display()
        test.addCleanup(self.display.close)
        if on_start is not None:
            on_start(self.display)
        self.program = RunningProgram(prepare=prepare, locale=locale)
        test.addCleanup(self.program.stop)
        self.window = self.program.wait_for_x_window(self.display, title, timeout=120)

    def geometry(self):
        g = self.window.get_geometry()
        return g.x, g.y, g.width, g.height

    def wait_for_idle_loop(self):
        """Once the window has its working size the idle loop runs; the
        view's place then comes from the probe."""
        wait_for(lambda: self.geometry() == WORKING_SIZE, "400 by 400 window at (0, 0)")
        self.frame = self.program.wait_for_frame()
        self.view_corner = tuple(self.frame["children"][0]["rect"][:2])
        self.idle_text = wait_for(self.stable_text, "status text")
        return self.idle_text

    def status_text(self):
        """The red pixels near the status line's place, from the view's corner."""
        x, y = self.view_corner
        left, top, right, bottom = SEARCH_BOX
        return frozenset((px - x, py - y) for px, py in
                         red_pixels(self.display, x + left, y + top, right - left, bottom - top))

    def stable_text(self):
        first = self.status_text()
        time.sleep(0.05)
        return first if first and self.status_text() == first else None

    def note(self, text):
        """The red pixels of TEXT below the idle status line: the note."""
        bottom = max(y for _, y in self.idle_text)
        return frozenset((x, y) for x, y in text if y > bottom)

    def drop(self, paths):
        xdnd_drop.drop_files(paths, window=self.window.id)

    def archive_count(self):
        return sum(1 for p in self.program.archive.rglob("*") if p.is_file())

    def archive(self):
        return photos.archive_files(self.program.archive)


class GeometryWatch:
    """The top-level X windows' sizes and places as the server reports
    them, with the time each was seen: Wine maps its windows and moves them
    with no window manager here, so every step shows."""

    def __init__(self, display):
        self.display = display
        self.geometry = {}  # window id -> (x, y, width, height)
        self.mapped = set()
        self.history = {}  # window id -> [(time, geometry)] while mapped
        display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        display.sync()

    def read(self):
        while self.display.pending_events():
            event = self.display.next_event()
            now = time.monotonic()
            wid = event.window.id
            if event.type in (X.CreateNotify, X.ConfigureNotify):
                self.geometry[wid] = (event.x, event.y, event.width, event.height)
            elif event.type == X.MapNotify:
                self.mapped.add(wid)
            elif event.type == X.UnmapNotify:
                self.mapped.discard(wid)
            if wid in self.mapped and event.type in (X.MapNotify, X.ConfigureNotify):
                self.history.setdefault(wid, []).append((now, self.geometry.get(wid)))

    def wait_for(self, geometry, timeout=60.0):
        """The first window to take GEOMETRY while mapped, and its history."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.read()
            for wid, steps in self.history.items():
                if steps[-1][1] == geometry:
                    return wid, steps
            time.sleep(0.002)
        raise AssertionError(f"no window took {geometry} within {timeout:g} s: {self.history}")


class StartUpTest(unittest.TestCase):
    def test_maximized_first_then_400_by_400_at_the_corner_with_the_idle_text_in_red(self):
        watches = []
        session = Session(self, on_start=lambda display: watches.append(GeometryWatch(display)))
        wid, steps = watches[0].wait_for(WORKING_SIZE)
        self.assertEqual(wid, session.window.id, "another window moved")
        screen = session.display.screen()
        maximized = [t for t, (_, _, w, h) in steps
                     if w >= screen.width_in_pixels and h >= screen.height_in_pixels - 40]
        self.assertTrue(maximized, f"never shown maximized: {steps}")
        self.assertLess(steps[-1][0] - maximized[0], 1.5, f"too slow to its working size: {steps}")

        text = session.wait_for_idle_loop()
        screenshot("e2e-start")
        xs = [x for x, _ in text]
        ys = [y for _, y in text]
        left, top, right, bottom = TEXT_BOX
        # Red only where the text is, starting at (40, 40) of the view's
        # outer corner: the glyphs' ink starts a little right and below.
        self.assertTrue(left <= min(xs) <= left + 4, min(xs))
        self.assertTrue(top <= min(ys) <= top + 10, min(ys))
        self.assertLess(max(xs), right - MARGIN)
        self.assertLess(max(ys), bottom - MARGIN)
        self.assertGreater(len(text), 150, "21 characters of text")


class FilingTest(unittest.TestCase):
    def test_files_and_folders_dropped_are_filed_in_drop_order_with_the_status_following(self):
        root = Path(tempfile.mkdtemp(prefix="zorvane-drop-", dir=SOURCES.name))
        same_second = "2021:03:04 05:06:07"
        # Each of the last three dropped names holds one photo of the same
        # second: its number in the archive tells when it was filed. The
        # cards first make the batch long enough to watch.
        folders, filed = cards()
        in_a = photos.write_photo(root / "A" / "deep" / "x.jpg", same_second)
        (root / "A" / "notes.txt").write_text("not a photo")
        loose = photos.write_photo(root / "loose.jpeg", same_second)
        in_c = photos.write_photo(root / "C" / "y.JPG", same_second)
        # The same bytes as A's photo: already held, not copied again.
        (root / "C" / "copy of x.jpg").write_bytes(in_a)
        dropped = folders + [root / "A", root / "loose.jpeg", root / "C"]
        expected = photos.expected_archive(
            filed + [(same_second, in_a), (same_second, loose), (same_second, in_c)])

        session = Session(self)
        idle_text = session.wait_for_idle_loop()
        started = time.monotonic()
        session.drop(dropped)
        processing_text = wait_for(
            lambda: (t := session.stable_text()) and t != idle_text and t,
            "processing text", timeout=10, interval=0.02)
        screenshot("e2e-processing")
        self.assertLess(session.archive_count(), len(expected), "the batch was too short to watch")
        wait_for(lambda: session.archive_count() >= len(expected), "the whole batch",
                 timeout=300, interval=0.25)
        print(f"batch of {len(expected)} photos: {time.monotonic() - started:.1f} s",
              file=sys.stderr)
        wait_for(lambda: session.stable_text() == idle_text, "idle text after the batch", timeout=10)
        screenshot("e2e-idle")

        archive = session.archive()
        self.assertEqual(sorted(archive), sorted(expected))
        self.assertTrue(archive == expected, "archived bytes differ from the sources")
        # The processing text is the shorter one: its red ends further left.
        self.assertLess(max(x for x, _ in processing_text), max(x for x, _ in idle_text))

        # A later drop starts a new batch.
        later = photos.write_photo(root / "later.jpg", "2022:12:31 23:59:59")
        session.drop([root / "later.jpg"])
        copy = session.program.archive / photos.archive_name("2022:12:31 23:59:59", 0)
        wait_for(lambda: copy.is_file() and copy.read_bytes() == later, "the later drop filed")

    def test_a_drop_during_a_batch_is_filed_after_it(self):
        root = Path(tempfile.mkdtemp(prefix="zorvane-second-", dir=SOURCES.name))
        folders, filed = cards()
        last_date = filed[-1][0]
        # The same second as a photo of the first drop's last card: numbered
        # 01 only if it is filed after the whole first drop.
        second = [(last_date, photos.write_photo(root / "same second.jpg", last_date)),
                  ("2000:01:01 00:00:00", photos.write_photo(root / "other.jpg",
                                                              "2000:01:01 00:00:00"))]
        expected = photos.expected_archive(filed + second)

        session = Session(self)
        session.wait_for_idle_loop()
        session.drop(folders)
        wait_for(lambda: session.archive_count() >= 1, "the first drop under way", interval=0.05)
        session.drop([root / "same second.jpg", root / "other.jpg"])
        self.assertLess(session.archive_count(), len(filed), "the second drop came after the batch")
        wait_for(lambda: session.archive_count() >= len(expected), "both drops filed",
                 timeout=300, interval=0.25)
        wait_for(lambda: session.stable_text() == session.idle_text, "idle text", timeout=10)
        archive = session.archive()
        self.assertEqual(sorted(archive), sorted(expected))
        self.assertTrue(archive == expected, "archived bytes differ from the sources")


def session_on_disk(test, mount_options):
    """A session whose archive is a real small disk, mounted with MOUNT_OPTIONS."""
    why = mounts.why_not_mountable()
    if why:
        test.skipTest(why)
    # Closed after the program has ended (cleanups run last first).
    stack = contextlib.ExitStack()
    test.addCleanup(stack.close)
    images = tempfile.mkdtemp(prefix="zorvane-disk-")
    stack.callback(shutil.rmtree, images, True)
    image = os.path.join(images, "archive.img")
    mounts.make_ext4_image(image, NOTE_DISK_MIB)

    def mount_archive(folder):
        stack.callback(shutil.rmtree, folder, True)
        stack.enter_context(mounts.loop_mount(image, str(folder / "photo"), mount_options))
    session = Session(test, prepare=mount_archive)
    session.wait_for_idle_loop()
    return session


def wait_for_note(test, session):
    """The note below the idle status line, once it stands there."""
    text = wait_for(lambda: (t := session.stable_text()) and t != session.idle_text and session.note(t) and t,
                    "the note below the status line", timeout=120, interval=0.1)
    note = session.note(text)
    # Red, from the status text's left edge, on a line of its own below it.
    test.assertTrue(40 <= min(x for x, _ in note) <= 44, min(x for x, _ in note))
    test.assertGreater(len(note), 100, "a line of text")
    test.assertEqual(text - note, session.idle_text, "the status line as it always is")
    return note


class NotFiledNoteTest(unittest.TestCase):
    """After a batch that left photos unfiled, a second line below the status
    line says how many and why, until the next drop begins. The archive is a
    real small disk: full, or mounted read-only."""

    PHOTO_SIZE = 256 * 1024

    def card(self, name, count):
        folder = Path(tempfile.mkdtemp(prefix="zorvane-note-", dir=SOURCES.name)) / name
        for i in range(count):
            photos.write_photo(folder / f"IMG_{i:04d}.JPG", photos.dated(i), self.PHOTO_SIZE)
        return folder

    def test_a_full_disk_leaves_a_note_until_the_next_drop_and_a_clean_batch_leaves_none(self):
        session = session_on_disk(self, "defaults")
        card = self.card("card", 24)
        session.drop([card])
        wait_for_note(self, session)
        screenshot("e2e-not-filed")
        filed = session.archive()
        self.assertGreater(len(filed), 0, "some photos fit")
        self.assertLess(len(filed), 24, "the disk was never full")
        sources = {p.read_bytes() for p in card.iterdir()}
        for name, data in filed.items():
            self.assertTrue(data in sources, f"{name} is not a whole copy")

        # The next drop begins a batch: the note goes at once, and a batch in
        # which nothing failed (a photo already held, a file passed over)
        # leaves the status line alone.
        later = card.parent / "later"
        later.mkdir()
        (later / "IMG_0000.JPG").write_bytes((card / "IMG_0000.JPG").read_bytes())
        (later / "notes.txt").write_text("not a photo")
        session.drop([later])
        wait_for(lambda: session.stable_text() == session.idle_text, "the idle text without the note",
                 timeout=60, interval=0.1)
        time.sleep(1)
        # The idle loop repaints all the time: a reading taken during a paint
        # is no reading, so take the next settled one.
        settled = wait_for(session.stable_text, "a settled status line", timeout=10, interval=0.05)
        self.assertEqual(settled, session.idle_text)
        screenshot("e2e-idle-normal")
        self.assertEqual(session.archive(), filed)

    def test_a_read_only_archive_leaves_the_note_too(self):
        # Wine reports a read-only file system as access denied: the note
        # says "copy failed" here, "archive read-only" on a write-protected
        # Windows disk.
        session = session_on_disk(self, "ro")
        session.drop([self.card("card", 3)])
        wait_for_note(self, session)
        screenshot("e2e-not-filed-read-only")
        self.assertEqual(session.archive(), {})

    def test_a_dropped_name_too_long_for_the_program_leaves_the_note(self):
        # The shell hands over a name longer than MAX_PATH whole; the program
        # can't take it, and must say so rather than pass it by.
        session = Session(self)
        session.wait_for_idle_loop()
        folder = Path(tempfile.mkdtemp(prefix="zorvane-long-", dir=SOURCES.name))
        while len(str(folder)) < 300:
            folder = folder / ("long folder name " * 3).strip()
        photos.write_photo(folder / "IMG_0001.JPG", photos.dated(1))
        session.drop([folder])
        wait_for_note(self, session)
        screenshot("e2e-not-filed-long-name")
        self.assertEqual(session.archive(), {})


class PassedOverNoteTest(unittest.TestCase):
    """JPEGs that the window's rules pass over but zorvane-file dates (their
    EXIF record behind a JFIF segment, as editors write them; a .jpe name)
    are counted in the note, on a line of its own below any failures; the
    window still files none of them."""

    @staticmethod
    def behind_jfif(date19, tag):
        return exif_jpeg.jpeg(exif_jpeg.jfif_app0() + exif_jpeg.exif_app1(date19), tag * 200)

    def card(self, prefix):
        folder = Path(tempfile.mkdtemp(prefix=prefix, dir=SOURCES.name))
        for i in range(3):
            (folder / f"edited-{i}.jpg").write_bytes(self.behind_jfif(photos.dated(i), b"edited %d" % i))
        photos.write_photo(folder / "IMG_0100.jpe", photos.dated(100))
        (folder / "notes.txt").write_text("not a photo")
        return folder

    def line_height(self, session):
        return max(y for _, y in session.idle_text) - min(y for _, y in session.idle_text) + 1

    def test_the_note_counts_them_until_the_next_drop_and_the_window_files_only_its_own(self):
        session = Session(self)
        session.wait_for_idle_loop()
        card = self.card("zorvane-edited-")
        photos.write_photo(card / "IMG_0001.JPG", photos.dated(1))
        session.drop([card])
        note = wait_for_note(self, session)
        screenshot("e2e-passed-over-note")
        self.assertEqual(session.archive(), photos.expected_archive(
            [(photos.dated(1), (card / "IMG_0001.JPG").read_bytes())]))
        # One line: nothing failed.
        self.assertLessEqual(max(y for _, y in note) - min(y for _, y in note) + 1, 1.5 * self.line_height(session))

        # A drop of photos the window files takes the note away.
        later = Path(tempfile.mkdtemp(prefix="zorvane-later-", dir=SOURCES.name))
        photos.write_photo(later / "IMG_0002.JPG", photos.dated(2))
        session.drop([later])
        wait_for(lambda: session.archive_count() == 2, "the later photo filed", timeout=60, interval=0.1)
        time.sleep(1)
        settled = wait_for(session.stable_text, "a settled status line", timeout=10, interval=0.05)
        self.assertEqual(settled, session.idle_text)

    def test_beside_failures_the_count_takes_a_second_line(self):
        session = session_on_disk(self, "ro")
        card = self.card("zorvane-edited-ro-")
        photos.write_photo(card / "IMG_0001.JPG", photos.dated(1))
        session.drop([card])
        wait_for_note(self, session)
        wait_for(lambda: (n := session.note(session.stable_text() or frozenset())) and
                 max(y for _, y in n) - min(y for _, y in n) + 1 > 1.5 * self.line_height(session),
                 "a note of two lines", timeout=30, interval=0.1)
        screenshot("e2e-passed-over-note-two-lines")
        self.assertEqual(session.archive(), {})


class EndingTest(unittest.TestCase):
    def test_ending_in_the_middle_of_a_batch_leaves_whole_files_of_the_first_names_only(self):
        folders, filed = cards()
        expected = photos.expected_archive(filed)
        card_of = {photos.archive_name(date, 0): n // PHOTOS_PER_CARD
                   for n, (date, _) in enumerate(filed)}
        ways_out = {
            "Esc": lambda close_box: press("Escape"),
            "close box": lambda close_box: click(*close_box),
            "Alt+F4": lambda close_box: press("alt+F4"),
        }
        for name, leave in ways_out.items():
            with self.subTest(way_out=name):
                session = Session(self)
                session.wait_for_idle_loop()
                # Found before the drop: the probe takes a while under Wine.
                close_box = close_box_centre(session.frame, session.program.probe())
                session.drop(folders)
                wait_for(lambda: session.archive_count() >= PHOTOS_PER_CARD // 2,
                         "the batch under way", interval=0.05)
                leave(close_box)
                self.assertEqual(session.program.wait_for_exit(60), 0, session.program.log())
                archive = session.archive()
                # The worker stops after the file in progress: the cards
                # begun are the first ones, all but the last of them whole,
                # and every copy is whole.
                begun = sorted({card_of[path] for path in archive})
                self.assertEqual(begun, list(range(len(begun))))
                self.assertLess(len(archive), len(filed), "the batch was over before the end")
                for card in begun[:-1]:
                    self.assertEqual(sum(1 for p in archive if card_of[p] == card),
                                     PHOTOS_PER_CARD, f"card {card} left unfinished")
                for path, data in archive.items():
                    self.assertTrue(data == expected[path], f"{path} is not a whole copy")


class KeysTest(unittest.TestCase):
    def test_accelerators_do_nothing_in_the_idle_loop_and_esc_in_the_about_box_closes_only_it(self):
        session = Session(self)
        session.wait_for_idle_loop()
        # Ctrl+O would open a file dialog, Ctrl+S a save dialog, Ctrl+N a new
        # document (which asks nothing here): none may come up.
        press("ctrl+o", "ctrl+s", "ctrl+n")
        time.sleep(2)
        self.assertEqual([w["title"] for w in session.program.windows()], [FRAME_TITLE])

        press("alt+h", "a")
        wait_for(lambda: session.program.windows(title=ABOUT_TITLE), "About box")
        screenshot("e2e-about")
        press("Escape")
        wait_for(lambda: not session.program.windows(title=ABOUT_TITLE), "About box closed")
        self.assertTrue(session.program.running())
        self.assertEqual([w["title"] for w in session.program.windows()], [FRAME_TITLE])

        # Esc in the idle loop ends the program.
        press("Escape")
        self.assertEqual(session.program.wait_for_exit(30), 0, session.program.log())


if __name__ == "__main__":
    if not os.environ.get("DISPLAY"):
        sys.exit("the end-to-end tests need an X display (run them through tools/display/with-display.sh)")
    unittest.main(verbosity=2)

"""zorvane-file --safe-to-wipe: whether every photo and video of a card is in
the archive with the same bytes, reading only; what is not held listed, the
other files counted by reason, the exit status 0 only when all is held.

Usage: test_safe_to_wipe.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py).
"""
import os
import re
import unittest

import cli_support
import exif_jpeg
from cli_support import (UNDER_WINE, target_path, host_path, run, write, read, read_report, tree_snapshot, TempCase,
                         MEDIA_FIXTURES)

SAFE = re.compile(r"^zorvane-file: safe to wipe: all (?P<total>[\d,]+) photos, videos and companions on (?P<path>.+) "
                  r"are in the archive(?:; not in it either, passed over: (?P<others>.+))?$", re.M)
NOT_SAFE = re.compile(r"^zorvane-file: not safe to wipe: (?P<missing>[\d,]+) of (?P<total>[\d,]+) photos, videos and "
                      r"companions on (?P<path>.+) are not in the archive \((?P<why>[^)]*)\)"
                      r"(?:; not in it either, passed over: (?P<others>.+))?$", re.M)


def photo(second, tag=b""):
    return exif_jpeg.photo("2021:06:07 08:09:%02d" % second, b"card photo %d " % second + tag)


def undated():
    return exif_jpeg.jpeg(exif_jpeg.jfif_app0(), b"no date inside")


class SafeToWipeTest(TempCase):
    def card(self, name, files):
        for relative, data in files.items():
            write(self.path(name, relative), data)
        return self.path(name)

    def check(self, *paths, options=()):
        args = ["--safe-to-wipe", "--archive", target_path(self.path("archive"))] + list(options)
        return run(args + [target_path(p) for p in paths])

    def file(self, path):
        result = run(["-q", "--archive", target_path(self.path("archive")), target_path(path)])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_card_is_safe_to_wipe_only_when_every_photo_and_video_is_held(self):
        held = {"DCIM/100/IMG_%04d.JPG" % i: photo(i) for i in range(6)}
        self.file(self.card("filed", held))
        cases = [  # what the card holds beside what was filed, exit status, (missing, why), lines not held
            ("fully held", {}, 0, None, []),
            ("fully held, with files that are no photos", {"MISC/AUTPRINT.MRK": b"x", "notes.txt": b"y"}, 0, None,
             []),
            ("a photo taken after the filing", {"DCIM/100/IMG_0099.JPG": photo(40)}, 1, ("1", "1 not copied"),
             ["DCIM/100/IMG_0099.JPG"]),
            ("a photo whose bytes changed", {"DCIM/100/IMG_0001.JPG": photo(1, b"edited")}, 1,
             ("1", "1 not copied"), ["DCIM/100/IMG_0001.JPG"]),
            ("a photo without a date", {"DCIM/100/IMG_0100.JPG": undated()}, 1, ("1", "1 without a usable date"),
             ["DCIM/100/IMG_0100.JPG"]),
        ]
        for what, extra, status, missing, not_held in cases:
            with self.subTest(what):
                card = self.card(what.replace(" ", "-").replace(",", ""), dict(held, **extra))
                before = tree_snapshot(self.path("archive"))
                result = self.check(card)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                # It reads only.
                self.assertEqual(tree_snapshot(self.path("archive")), before)
                total = sum(1 for name in dict(held, **extra) if name.endswith(".JPG"))
                if missing is None:
                    match = SAFE.search(result.stdout)
                    self.assertIsNotNone(match, result.stdout)
                    self.assertEqual(int(match["total"]), total)
                    self.assertEqual(host_path(match["path"]), card)
                    self.assertEqual(bool(match["others"]), bool(extra), result.stdout)
                else:
                    match = NOT_SAFE.search(result.stdout)
                    self.assertIsNotNone(match, result.stdout)
                    self.assertEqual((match["missing"], int(match["total"]), match["why"]),
                                     (missing[0], total, missing[1]))
                    self.assertIsNone(SAFE.search(result.stdout))
                # The walker lowers a drive letter; Windows names ignore case.
                fold = (lambda text: text.lower()) if UNDER_WINE else (lambda text: text)
                for name in not_held:
                    self.assertIn(fold(target_path(os.path.join(card, name))), fold(result.stdout))
                # Files held are not listed; what is not held is.
                listed = [line for line in result.stdout.splitlines() if not line.startswith("zorvane-file:")]
                self.assertEqual(len(listed), len(not_held), result.stdout)

    @unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
    def test_a_card_with_sidecars_and_a_live_photo_is_safe_only_when_each_file_is_held(self):
        sidecar = b'<?xml version="1.0"?><x:xmpmeta xmlns:x="adobe:ns:meta/">%s</x:xmpmeta>\n'
        held = {"DCIM/100/IMG_0001.JPG": photo(1), "DCIM/100/IMG_0001.JPG.xmp": sidecar % b"darktable",
                "DCIM/100/IMG_0001.xmp": sidecar % b"lightroom",
                # A Live Photo made by ExifTool and ffmpeg: both halves carry one identifier.
                "DCIM/101/IMG_0010.HEIC": read(os.path.join(MEDIA_FIXTURES, "live-still.heic")),
                "DCIM/101/IMG_0010.MOV": read(os.path.join(MEDIA_FIXTURES, "live-id.mov")),
                "DCIM/101/IMG_0010.AAE": b"<?xml version='1.0'?><plist><dict/></plist>"}
        self.file(self.card("filed", held))
        [held_sidecar] = [os.path.join(folder, name) for folder, _, names in os.walk(self.path("archive"))
                          for name in names if name.endswith(".jpg.xmp")]
        cases = [  # what, files beside what was filed, exit status, (missing, why), lines not held
            ("fully held", {}, 0, None, []),
            ("with a photo without a date", {"DCIM/100/IMG_0100.JPG": undated()}, 1, ("1", "1 without a usable date"),
             ["DCIM/100/IMG_0100.JPG"]),
            # Last: the archive loses one sidecar, which the card still holds.
            ("lacking one sidecar in the archive", {}, 1, ("1", "1 not copied"), ["DCIM/100/IMG_0001.JPG.xmp"]),
        ]
        for what, extra, status, missing, not_held in cases:
            with self.subTest(what):
                if what.startswith("lacking"):
                    os.remove(held_sidecar)
                card = self.card(what.replace(" ", "-"), dict(held, **extra))
                result = self.check(card)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                total = len(held) + len(extra)
                if missing is None:
                    match = SAFE.search(result.stdout)
                    self.assertIsNotNone(match, result.stdout)
                    self.assertEqual(int(match["total"]), total)
                else:
                    match = NOT_SAFE.search(result.stdout)
                    self.assertIsNotNone(match, result.stdout)
                    self.assertEqual((match["missing"], int(match["total"]), match["why"]),
                                     (missing[0], total, missing[1]))
                fold = (lambda text: text.lower()) if UNDER_WINE else (lambda text: text)
                listed = [line for line in result.stdout.splitlines() if not line.startswith("zorvane-file:")]
                self.assertEqual(len(listed), len(not_held), result.stdout)
                for name in not_held:
                    self.assertIn(fold(target_path(os.path.join(card, name))), fold(result.stdout))

    def test_each_path_gets_its_own_answer_and_one_unsafe_path_fails_the_check(self):
        safe = self.card("safe", {"a.jpg": photo(1)})
        self.file(safe)
        unsafe = self.card("unsafe", {"b.jpg": photo(2), "c.jpg": photo(1)})
        report = self.path("report.jsonl")
        result = self.check(safe, unsafe, options=["--report", target_path(report)])
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual([host_path(m["path"]) for m in SAFE.finditer(result.stdout)], [safe])
        [unsafe_line] = NOT_SAFE.finditer(result.stdout)
        self.assertEqual((host_path(unsafe_line["path"]), unsafe_line["missing"], unsafe_line["total"]),
                         (unsafe, "1", "2"))
        # The report holds the dry run's decisions, which the answer is made of.
        outcomes = {os.path.basename(host_path(r["path"])): (r["outcome"], r.get("dry_run")) for r in read_report(report)}
        self.assertEqual(outcomes, {"a.jpg": ("already-held", True), "b.jpg": ("copied", True),
                                    "c.jpg": ("already-held", True)})

    def test_a_few_plain_bytes_under_a_photos_name_are_never_filed_nor_safe_to_wipe(self):
        # What the archive takes for a name reservation of its own under an
        # archive name, and would one day remove: dated by its name alone.
        tiny = {"IMG_20200828_101010.jpg": b"", "IMG_20200828_101011.jpg": bytes(100),
                "IMG_20200828_101012.jpg": b".zorvane-alpha-12-1700000000-1.tmp\n"}
        card = self.card("tiny", dict(tiny, **{"IMG_20200828_101013.jpg": photo(13)}))
        report = self.path("tiny.jsonl")
        result = run(["--date-from-name", "--report", target_path(report), "--archive",
                      target_path(self.path("archive")), target_path(card)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        reasons = {os.path.basename(host_path(r["path"])): (r["outcome"], r.get("reason")) for r in read_report(report)}
        self.assertEqual({name: reasons[name] for name in tiny},
                         {name: ("passed-over", "like-reservation") for name in tiny})
        self.assertEqual(reasons["IMG_20200828_101013.jpg"][0], "copied")
        self.assertIn("3 too small to be told from a name reservation", result.stdout)
        checked = self.check(card, options=["--date-from-name"])
        self.assertEqual(checked.returncode, 1, checked.stdout + checked.stderr)
        match = NOT_SAFE.search(checked.stdout)
        self.assertIsNotNone(match, checked.stdout)
        self.assertEqual((match["missing"], match["why"]), ("3", "3 too small to be told from a name reservation"))
        # The walker lowers a drive letter; Windows names ignore case.
        fold = (lambda text: text.lower()) if UNDER_WINE else (lambda text: text)
        for name in tiny:
            self.assertIn(fold(target_path(os.path.join(card, name))), fold(checked.stdout))

    def test_an_archive_that_is_not_there_is_not_made_and_holds_nothing(self):
        card = self.card("card", {"a.jpg": photo(1)})
        result = self.check(card)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIsNotNone(NOT_SAFE.search(result.stdout), result.stdout)
        self.assertFalse(os.path.exists(self.path("archive")))

    def test_it_is_refused_with_options_that_ask_another_question(self):
        card = self.card("card", {"a.jpg": photo(1)})
        for options in (["--verify"], ["--window-rules"]):
            with self.subTest(options=options):
                result = self.check(card, options=options)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("--safe-to-wipe", result.stderr)


if __name__ == "__main__":
    cli_support.main(__doc__)

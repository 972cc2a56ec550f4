"""zorvane-file --safe-to-wipe: whether every photo and video of a card is in
the archive with the same bytes, reading only; what is not held listed, the
other files counted by reason, the exit status 0 only when all is held.

Usage: test_safe_to_wipe.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py).
"""
import os
import re
import struct
import unittest

import cli_support
import exif_jpeg
from test_camera_kinds import jpeg_of, raf, tiff
from cli_support import (UNDER_WINE, target_path, host_path, run, write, read, read_report, tree_snapshot, TempCase,
                         MEDIA_FIXTURES, wipe_listed)

# The verb agrees with the count: "1 ... is", "2 ... are".
SAFE = re.compile(r"^zorvane-file: safe to wipe: (?:all (?!1 )|the (?P<one>(?=1 )))(?P<total>[\d,]+) "
                  r"(?(one)photo, video or companion|photos, videos and companions) on (?P<path>.+) (?(one)is|are) "
                  r"in the archive(?:; passed over as the device's or system's own: (?P<others>.+))?$", re.M)
NOT_SAFE = re.compile(r"^zorvane-file: not safe to wipe: (?P<missing>(?P<one>1(?= ))|(?!1 )[\d,]+) of (?P<total>[\d,]+) "
                      r"files on (?P<path>.+) (?(one)is|are) not in the archive \((?P<why>[^)]*)\)"
                      r"(?:; passed over as the device's or system's own: (?P<others>.+))?$", re.M)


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
            ("fully held, with the camera's and the system's own files",
             {"MISC/AUTPRINT.MRK": b"x", "DCIM/100/Thumbs.db": b"y"}, 0, None, []),
            ("with a file that is no photo", {"notes.txt": b"y"}, 1, ("1", "1 not filed by this tool"), ["notes.txt"]),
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
                total = sum(1 for name in dict(held, **extra) if not name.startswith(("MISC/", "DCIM/100/Thumbs")))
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

    @unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
    def test_cards_list_every_file_not_held_and_pass_only_the_devices_own(self):
        fixture = lambda name: read(os.path.join(MEDIA_FIXTURES, name))  # noqa: E731
        memo = b"RIFF" + struct.pack("<I", 36 + 1600) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) \
            + b"data" + struct.pack("<I", 1600) + bytes(1600)
        avchd_index = {"PRIVATE/AVCHD/BDMV/INDEX.BDM": b"INDX0200", "PRIVATE/AVCHD/BDMV/MOVIEOBJ.BDM": b"MOBJ0200",
                       "PRIVATE/AVCHD/BDMV/CLIPINF/00000.CPI": b"HDMV0200",
                       "PRIVATE/AVCHD/BDMV/PLAYLIST/00000.MPL": b"MPLS0200"}
        cards = [  # name, files, options of the filing, listed before filing, listed after, the devices' own after
            ("camera", dict({
                "DCIM/100CANON/IMG_0011.JPG": photo(11), "DCIM/100CANON/MVI_0016.AVI": fixture("clip-idit.avi"),
                "DCIM/100CANON/DSCF0017.RAF": raf(jpeg_of(tiff(b"2021:06:07 09:00:00", b"2021:06:07 09:00:00"), b"r")),
                "DCIM/100CANON/IMG_0013.WAV": memo, "PRIVATE/AVCHD/BDMV/STREAM/00000.MTS": fixture("clip.mts"),
                "MISC/AUTPRINT.MRK": b"[HDR]"}, **avchd_index), [],
             {"DCIM/100CANON/IMG_0011.JPG", "DCIM/100CANON/MVI_0016.AVI", "DCIM/100CANON/DSCF0017.RAF",
              "DCIM/100CANON/IMG_0013.WAV", "PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"} | set(avchd_index),
             # A voice memo without its photo is filed by nothing: it stays on the card.
             {"DCIM/100CANON/IMG_0013.WAV"}, "4 AVCHD index of clips held, 1 DPOF print order"),
            ("mac export", {"IMG_0001.JPG": photo(1), "._IMG_0001.JPG": b"\0\5\x16\7", ".DS_Store": b"Bud1",
                            ".hidden.jpg": photo(2), ".Spotlight-V100/Store-V2/store.db": b"x",
                            ".fseventsd/0000000000000001": b"y", "Thumbs.db": b"z", "desktop.ini": b"[.ShellClassInfo]"},
             [], {"IMG_0001.JPG", ".hidden.jpg"}, {".hidden.jpg"},
             "1 Windows folder settings, 1 Windows thumbnail cache, 1 macOS AppleDouble file, 1 macOS file event log, "
             "1 macOS folder settings, 1 macOS search index"),
            ("phone", {"DCIM/Camera/IMG_20210501_101112.jpg": photo(12),
                       "Pictures/Screenshots/Screenshot_20210501-101113.png": fixture("plain.png"),
                       "Pictures/WhatsApp Images/IMG-20191006-WA0002.jpg": fixture("plain.jpg"),
                       "DCIM/.thumbnails/1620000000.jpg": photo(13), "DCIM/Camera/.trashed-1620000000-IMG_1.jpg": photo(14)},
             ["--date-from-name"],
             {"DCIM/Camera/IMG_20210501_101112.jpg", "Pictures/Screenshots/Screenshot_20210501-101113.png",
              "Pictures/WhatsApp Images/IMG-20191006-WA0002.jpg", "DCIM/Camera/.trashed-1620000000-IMG_1.jpg"},
             # A trashed photo is the user's, dot-named or not.
             {"DCIM/Camera/.trashed-1620000000-IMG_1.jpg"}, "1 thumbnail cache"),
        ]
        for name, files, options, before, after, own in cards:
            with self.subTest(name):
                card = self.card(name, files)
                result = self.check(card, options=options)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(wipe_listed(result, card), before, result.stdout)
                match = NOT_SAFE.search(result.stdout)
                self.assertEqual(int(match["missing"]), len(before), result.stdout)
                result = run(["-q", "--archive", target_path(self.path("archive"))] + options + [target_path(card)])
                result = self.check(card, options=options)
                self.assertEqual(wipe_listed(result, card), after, result.stdout)
                match = NOT_SAFE.search(result.stdout)
                self.assertIsNotNone(match, result.stdout)
                self.assertEqual((int(match["missing"]), match["others"]), (len(after), own), result.stdout)
                self.assertEqual(result.returncode, 1)
                # With what stays on the card gone, it is safe.
                for relative in after:
                    os.remove(os.path.join(card, relative))
                result = self.check(card, options=options)
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertEqual(SAFE.search(result.stdout)["others"], own, result.stdout)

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

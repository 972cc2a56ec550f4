"""zorvane-file filing photos and videos of every kind: the name and date
each is filed under, the dry run alike, the window's rules, the machine's
zone for a movie header's time, and dates taken from names.

Usage: test_media_filing.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import os
import shutil
import subprocess
import unittest

import cli_support
import exif_jpeg
from cli_support import (UNDER_WINE, target_path, host_path, command_line, OUTPUT_ENCODING, run, write, read,
                         archive_files, read_report, TempCase, MEDIA_FIXTURES)
from media_corpus import make_media_corpus


# source: (outcome, reason, archive name, kind, date_source) under every kind's rules
MEDIA_DECISIONS = {
    "jfif-first.jpg": ("copied", None, "2021/03/04/20210304-050607-00.jpg", "jpeg", "exif:DateTimeOriginal"),
    "same-second.jpg": ("copied", None, "2021/03/04/20210304-050607-01.jpg", "jpeg", "exif:DateTimeOriginal"),
    "digitized.jpg": ("copied", None, "2021/03/04/20210304-050608-00.jpg", "jpeg", "exif:DateTimeDigitized"),
    "phone.heic": ("copied", None, "2021/03/04/20210304-050607-00.heic", "heif", "exif:DateTimeOriginal"),
    "phone.MOV": ("copied", None, "2021/03/04/20210304-050607-00.mov", "video", "quicktime:creationdate"),
    "saved.png": ("copied", None, "2021/03/04/20210304-050607-00.png", "png", "exif:DateTimeOriginal"),
    "scan.TIF": ("copied", None, "2021/03/04/20210304-050607-00.tif", "tiff", "exif:DateTimeOriginal"),
    "trip.mov": ("copied", None, "2020/08/27/20200827-231612-00.mov", "video", "quicktime:creationdate"),
    "IMG_20200827_231612.jpg": ("passed-over", "no-date", None, "jpeg", None),
    "IMG-20191006-WA0002.jpg": ("passed-over", "no-date", None, "jpeg", None),
    "IMG_A.Jpg": ("copied", None, "2013/07/05/20130705-090807-00.jpg", "jpeg", "exif:DateTimeOriginal"),
    "IMG_B.jpe": ("copied", None, "2013/07/05/20130705-090807-01.jpg", "jpeg", "exif:DateTimeOriginal"),
    "IMG_C.JPG": ("copied", None, "2020/02/29/20200229-235959-00.jpg", "jpeg", "exif:DateTimeOriginal"),
    "notes.txt": ("passed-over", "not-media-name", None, None, None),
}

# The same corpus as the window program decides it: .jpg and .jpeg names
# only, the EXIF segment first, DateTimeOriginal only.
WINDOW_DECISIONS = {
    "jfif-first.jpg": ("passed-over", "no-exif-first", None),
    "same-second.jpg": ("copied", None, "2021/03/04/20210304-050607-00.jpg"),
    "digitized.jpg": ("passed-over", "no-exif-first", None),
    "phone.heic": ("passed-over", "not-jpeg-name", None),
    "phone.MOV": ("passed-over", "not-jpeg-name", None),
    "saved.png": ("passed-over", "not-jpeg-name", None),
    "scan.TIF": ("passed-over", "not-jpeg-name", None),
    "trip.mov": ("passed-over", "not-jpeg-name", None),
    "IMG_20200827_231612.jpg": ("passed-over", "no-exif-first", None),
    "IMG-20191006-WA0002.jpg": ("passed-over", "no-exif-first", None),
    "IMG_A.Jpg": ("passed-over", "not-jpeg-name", None),
    "IMG_B.jpe": ("passed-over", "not-jpeg-name", None),
    "IMG_C.JPG": ("copied", None, "2020/02/29/20200229-235959-00.jpg"),
    "notes.txt": ("passed-over", "not-jpeg-name", None),
}


@unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
class MediaFilingTest(TempCase):
    def file(self, *options, dry=False):
        archive = self.path("archive")
        report = self.path("dry.jsonl" if dry else "real.jsonl")
        args = list(options) + (["--dry-run"] if dry else []) + [
            "--report", target_path(report), "--archive", target_path(archive), target_path(self.path("src"))]
        result = run(args)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        decisions = {}
        for record in read_report(report):
            name = os.path.relpath(host_path(record["path"]), self.path("src"))
            archived = record["archive"]
            if archived:
                archived = os.path.relpath(host_path(archived), archive).replace(os.sep, "/")
            decisions[name] = (record["outcome"], record["reason"], archived, record.get("kind"),
                               record.get("date_source"), record["detail"])
        return decisions

    def test_every_kind_is_filed_under_its_date_and_extension_and_the_dry_run_decides_alike(self):
        make_media_corpus(self.path("src"), MEDIA_FIXTURES)
        dry = self.file(dry=True)
        real = self.file()
        self.assertEqual(set(real), set(MEDIA_DECISIONS))
        for name, expected in MEDIA_DECISIONS.items():
            with self.subTest(name=name):
                self.assertEqual(real[name][:5], expected)
                self.assertEqual(dry[name][:5], expected)
                if expected[2]:
                    self.assertEqual(read(os.path.join(self.path("archive"), expected[2])),
                                     read(self.path("src", name)))
        # A second run holds every one of them already.
        again = self.file()
        for name, expected in MEDIA_DECISIONS.items():
            if expected[0] == "copied":
                self.assertEqual(again[name][:3], ("already-held", None, expected[2]), name)

    def test_one_file_under_the_spellings_of_its_format_is_filed_once(self):
        cases = [  # fixture, the names it is found under, its one archive extension
            ("photo.jpg", ["p.jpg", "p2.JPEG", "p3.jpe", "p4.jfif"], ".jpg"),
            ("photo.heic", ["h.heic", "h2.HEIF", "h3.hif"], ".heic"),
            ("photo-mm.tif", ["t.tif", "t2.TIFF"], ".tif"),
            ("clip-faststart.mp4", ["v.mp4", "v2.M4V"], ".mp4"),
        ]
        for fixture, names, _ in cases:
            for name in names:
                write(self.path("src", name), read(os.path.join(MEDIA_FIXTURES, fixture)))
        decided = self.file()
        archived = archive_files(self.path("archive"))
        for fixture, names, extension in cases:
            with self.subTest(fixture=fixture):
                outcomes = sorted(decided[name][0] for name in names)
                self.assertEqual(outcomes, ["already-held"] * (len(names) - 1) + ["copied"])
                [held] = {decided[name][2] for name in names}
                self.assertTrue(held.endswith("-00" + extension), held)
                self.assertEqual(archived[held], read(os.path.join(MEDIA_FIXTURES, fixture)))
        self.assertEqual(len(archived), len(cases))

    def test_a_file_without_a_date_says_what_it_is(self):
        fixture = lambda name: read(os.path.join(MEDIA_FIXTURES, name))  # noqa: E731
        cases = [  # name, bytes, the detail it is passed over with
            ("empty.jpg", b"", "empty file"),
            # Of its name's kind: the reader says what it missed.
            ("plain.jpg", fixture("plain.jpg"), "jpeg: no EXIF segment"),
            ("cut.heic", fixture("photo.heic")[:200], "heif damaged: "),
            # Of another kind the readers take, with no date of that kind.
            ("plain.nef", fixture("plain.jpg"), "jpeg: no EXIF segment"),
        ]
        for name, data, _ in cases:
            write(self.path("src", name), data)
        decided = self.file()
        for name, _, detail in cases:
            with self.subTest(name=name):
                self.assertEqual(decided[name][:2], ("passed-over", "no-date"))
                self.assertTrue(decided[name][5].startswith(detail), decided[name][5])
        self.assertTrue(decided["plain.nef"][5].endswith("; named .nef but its bytes are jpeg"), decided["plain.nef"][5])

    def test_a_file_is_what_its_bytes_say(self):
        fixture = lambda name: read(os.path.join(MEDIA_FIXTURES, name))  # noqa: E731
        cases = [  # name, bytes, outcome, reason, archive name's end, kind, words the detail begins with
            ("a png.jpg", fixture("photo.png"), "copied", None, "-00.png", "png",
             "named .jpg but its bytes are png: read and filed as .png"),
            ("a jpeg.png", fixture("photo.jpg"), "copied", None, "-00.jpg", "jpeg",
             "named .png but its bytes are jpeg: read and filed as .jpg"),
            ("a tiff.heic", fixture("photo-ii.tif"), "copied", None, "-00.tif", "tiff",
             "named .heic but its bytes are tiff"),
            # A Nikon's JPEG named .nef, an iPhone backup's .dng that is a JPEG.
            ("DSC_0001.nef", fixture("digitized.jpg"), "copied", None, "20210304-050608-00.jpg", "jpeg",
             "named .nef but its bytes are jpeg"),
            ("IMG_0002.DNG", fixture("photo.jpg") + b"\0", "copied", None, "20210304-050607-01.jpg", "jpeg",
             "named .DNG but its bytes are jpeg"),
            # An ISO file of a brand the table does not list stays of its name's family.
            ("odd brand.heic", fixture("photo.heic")[:8] + b"MiHB" + fixture("photo.heic")[12:], "copied", None,
             "-00.heic", "heif", ""),
            # A media name whose bytes are of no kind at all.
            ("notes.JPG", b"holiday notes\n", "passed-over", "not-media-content", None, "jpeg", "named .JPG but text"),
            ("notes.mp4", b"not a video at all", "passed-over", "not-media-content", None, "video",
             "named .mp4 but text"),
            ("noise.raf", bytes(range(256)) * 4, "passed-over", "not-media-content", None, "raf", "raf damaged"),
        ]
        for name, data, *_ in cases:
            write(self.path("src", name), data)
        decided = self.file()
        for name, _, outcome, reason, archived, kind, detail in cases:
            with self.subTest(name=name):
                self.assertEqual(decided[name][:2], (outcome, reason))
                self.assertEqual(decided[name][2] and decided[name][2][-len(archived):], archived)
                self.assertEqual(decided[name][3], kind)
                self.assertTrue(decided[name][5].startswith(detail), decided[name][5])
        # What the name said is kept nowhere: --verify finds every copy whole and rightly named.
        verify = run(["--verify", "--archive", target_path(self.path("archive"))])
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)

    def test_window_rules_decide_as_the_window_does(self):
        make_media_corpus(self.path("src"), MEDIA_FIXTURES)
        decided = self.file("--window-rules")
        self.assertEqual({name: d[:3] for name, d in decided.items()}, WINDOW_DECISIONS)
        # Neither a kind nor a date source is said under the window's rules.
        self.assertEqual({(d[3], d[4]) for d in decided.values()}, {(None, None)})

    @unittest.skipIf(UNDER_WINE, "the reader's zones under Windows are media_tests' (video_date_test)")
    def test_a_videos_movie_header_time_is_filed_in_the_machines_zone(self):
        write(self.path("src", "clip.mp4"), read(os.path.join(MEDIA_FIXTURES, "clip.mp4")))  # 21:16:12 UTC
        for zone, name in [("UTC0", "2020/08/27/20200827-211612-00.mp4"),
                           ("JST-9", "2020/08/28/20200828-061612-00.mp4")]:
            with self.subTest(zone=zone):
                report = self.path(zone + ".jsonl")
                result = subprocess.run(command_line(["-n", "--report", report, "--archive", self.path("archive"),
                                                      self.path("src")]),
                                        env=dict(os.environ, TZ=zone), capture_output=True, timeout=120,
                                        **OUTPUT_ENCODING)
                self.assertEqual(result.returncode, 0, result.stderr)
                [record] = read_report(report)
                self.assertEqual((record["date_source"], os.path.relpath(record["archive"], self.path("archive"))),
                                 ("mvhd", name))

    def test_date_from_name_takes_names_and_folders_as_people_write_them_after_any_date_inside(self):
        plain = read(os.path.join(MEDIA_FIXTURES, "plain.jpg"))
        cases = [  # name, archive name or None, date source
            ("IMG_20200827_231612.jpg", "2020/08/27/20200827-231612-00.jpg", "name"),
            ("PXL_20231224_101010123.jpg", "2023/12/24/20231224-101010-00.jpg", "name"),
            ("2020-08-27 23.16.13.jpg", "2020/08/27/20200827-231613-00.jpg", "name"),
            ("Screenshot_20190101-080910.png", "2019/01/01/20190101-080910-00.png", "name"),
            ("Screenshot 2021-05-01 at 10.11.12.png", "2021/05/01/20210501-101112-00.png", "name"),
            ("Screen Shot 2019-01-02 at 3.04.05 PM.png", "2019/01/02/20190102-150405-00.png", "name"),
            ("Screenshot 2021-05-01 101113.png", "2021/05/01/20210501-101113-00.png", "name"),
            # A day alone: at 00:00:00, and said so.
            ("IMG-20191006-WA0002.jpg", "2019/10/06/20191006-000000-00.jpg", "name:day"),
            # A folder's day, for a file whose own name holds none.
            (os.path.join("2019-07-14 Holiday", "beach.jpg"), "2019/07/14/20190714-000000-00.jpg", "folder-name"),
            (os.path.join("2019-07-14 Holiday", "IMG_20190715_101010.jpg"), "2019/07/15/20190715-101010-00.jpg",
             "name"),
            ("holiday.jpg", None, None),
        ]
        undated_png = read(os.path.join(MEDIA_FIXTURES, "plain.png"))
        for name, _, _ in cases:
            # Bytes of its own kind and its own: none held already.
            write(self.path("src", name), (undated_png if name.endswith(".png") else plain) + name.encode())
        # A date inside comes before any name's or folder's.
        write(self.path("src", "2019-07-14 Holiday", "dated.jpg"), exif_jpeg.photo("2018:01:02 03:04:05"))
        write(self.path("src", "2019-07-14 Holiday", "Screenshot_20190101-080911.jpg"),
              exif_jpeg.photo("2018:01:02 03:04:06"))
        decided = self.file("--date-from-name")
        for name, archived, source in cases:
            with self.subTest(name=name):
                if archived:
                    self.assertEqual(decided[name][:5], ("copied", None, archived, decided[name][3], source))
                else:
                    self.assertEqual(decided[name][:3], ("passed-over", "no-date", None))
        for name, archived in [("dated.jpg", "2018/01/02/20180102-030405-00.jpg"),
                               ("Screenshot_20190101-080911.jpg", "2018/01/02/20180102-030406-00.jpg")]:
            record = decided[os.path.join("2019-07-14 Holiday", name)]
            self.assertEqual(record[:3], ("copied", None, archived))
            self.assertEqual(record[4], "exif:DateTimeOriginal")
        self.assertIn("neither its name nor its folder's", decided["holiday.jpg"][5])
        # The archive check notes what each JPEG was dated by (the .png names
        # hold JPEG bytes, a problem of their own).
        result = run(["--verify", "--archive", target_path(self.path("archive"))])
        notes = {os.path.relpath(host_path(line.partition(": ")[0]), self.path("archive")).replace(os.sep, "/"):
                 line.partition(": ")[2] for line in result.stdout.splitlines() if ": note: " in line}
        for name, archived, source in [c for c in cases if c[1] and c[1].endswith(".jpg")]:
            if source != "name":
                self.assertIn("a day without a time, taken at 00:00:00", notes[archived], name)
            else:
                self.assertTrue(notes[archived].endswith("dated by its name"), notes[archived])
        # Without the option, a name's date is never taken.
        shutil.rmtree(self.path("archive"))
        self.assertEqual({d[0] for d in self.file().values() if d[4] != "exif:DateTimeOriginal"}, {"passed-over"})

if __name__ == "__main__":
    cli_support.main(__doc__)

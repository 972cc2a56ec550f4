"""zorvane-file saying what the user should hear beyond the counts: a JPEG
cut short, filed as it is, in the report's detail, a warning line and the
summary; and, when files passed over without a date hold a full date and
time in their names, a hint that names --date-from-name.

Usage: test_what_would_help.py ZORVANE_FILE [unittest arguments...], run
through tools/python.sh (see cli_support.py).
"""
import os

import cli_support
import exif_jpeg
from cli_support import target_path, host_path, run, write, read_report, summary_counts, TempCase

WHOLE = exif_jpeg.photo("2021:06:07 08:09:10", b"whole " * 400)
CUT = exif_jpeg.photo("2021:06:07 08:09:11", b"cut " * 400)[:-300]
NO_DATE = exif_jpeg.jpeg(exif_jpeg.jfif_app0(), b"no date inside")
# A motion photo's movie behind its JPEG: more than a block, with no end of
# image in its last 64 KiB; once with a stray FF D9 near its start.
MOVIE = b"\0\0\0\x18ftypmp42\0\0\0\0mp42isom" + b"\0\0\x10\0mdat" + b"m" * 100000
STRAY_MOVIE = MOVIE[:40] + b"\xff\xd9" + MOVIE[42:]
CUT_SUMMARY = "zorvane-file: 1 JPEG cut short (no end of image where its data ends) %s as it is"


class CutShortTest(TempCase):
    def test_a_jpeg_cut_short_is_filed_as_it_is_and_said_so_three_times(self):
        cases = [  # name, bytes, cut short
            ("whole.jpg", WHOLE, False),
            ("cut.jpg", CUT, True),
            ("padded.jpg", WHOLE.replace(b"whole", b"pad  ") + b"\0" * 4096, False),
            ("trailer.jpg", WHOLE.replace(b"whole", b"trail") + b"SEFH" + b"x" * 2000 + b"SEFT", False),
        ]
        for name, data, _ in cases:
            write(self.path("src", name), data)
        for dry in (True, False):
            with self.subTest(dry=dry):
                report = self.path("report-%s.jsonl" % dry)
                result = run((["-n"] if dry else []) + ["--report", target_path(report), "--archive",
                                                         target_path(self.path("archive")), target_path(self.path("src"))])
                self.assertEqual(result.returncode, 0, result.stderr)
                records = {os.path.basename(host_path(r["path"])): r for r in read_report(report)}
                for name, data, cut in cases:
                    record = records[name]
                    self.assertEqual(record["outcome"], "copied", name)
                    self.assertEqual("cut short" in record["detail"], cut, (name, record["detail"]))
                warnings = [line for line in result.stderr.splitlines() if "warning" in line]
                self.assertEqual(len(warnings), 1, result.stderr)
                self.assertIn("cut.jpg", warnings[0])
                self.assertIn(CUT_SUMMARY % ("would be filed" if dry else "filed"), result.stdout)
        # Filed as the user has it: the same bytes.
        with open(host_path(records["cut.jpg"]["archive"]), "rb") as f:
            self.assertEqual(f.read(), CUT)
        # Held the second time, and still said to be cut short.
        again = run(["--archive", target_path(self.path("archive")), target_path(self.path("src"))])
        self.assertEqual(summary_counts(again)[0][2], len(cases))
        self.assertIn(CUT_SUMMARY % "filed", again.stdout)


class MotionPhotoTest(TempCase):
    def test_a_motion_photo_is_judged_by_its_own_jpeg_stream_in_filing_and_verify_alike(self):
        cases = [  # name, bytes, cut short
            ("PXL_20210607_080910000.MP.jpg", WHOLE.replace(b"whole", b"movie") + MOVIE, False),
            ("motion-stray.jpg", WHOLE.replace(b"whole", b"stray") + STRAY_MOVIE, False),
            ("motion-cut.jpg", CUT + MOVIE, True),
        ]
        for name, data, _ in cases:
            write(self.path("src", name), data)
        report = self.path("report.jsonl")
        result = run(["--report", target_path(report), "--archive", target_path(self.path("archive")),
                      target_path(self.path("src"))])
        self.assertEqual(result.returncode, 0, result.stderr)
        records = {os.path.basename(host_path(r["path"])): r for r in read_report(report)}
        for name, _, cut in cases:
            with self.subTest(name=name):
                self.assertEqual(records[name]["outcome"], "copied")
                self.assertEqual("cut short" in records[name]["detail"], cut, records[name]["detail"])
        warnings = [line for line in result.stderr.splitlines() if "warning" in line]
        self.assertEqual(len(warnings), 1, result.stderr)
        self.assertIn("motion-cut.jpg", warnings[0])
        # --verify agrees: the one cut short, and no motion photo, is not whole.
        verify = run(["--verify", "--archive", target_path(self.path("archive"))])
        problems = [line for line in verify.stdout.splitlines() + verify.stderr.splitlines() if "cut short" in line]
        self.assertEqual(len(problems), 1, verify.stdout + verify.stderr)
        self.assertIn(os.path.basename(host_path(records["motion-cut.jpg"]["archive"])), problems[0])


class DateFromNameHintTest(TempCase):
    def test_the_hint_counts_the_files_whose_names_or_folders_hold_a_date(self):
        cases = [  # files without a date inside, how many the hint counts (None: no hint)
            (["IMG_20200827_231612.jpg"], "1 file passed over without a date holds one in its name or its folder's"),
            (["IMG_20200827_231612.jpg", "PXL_20231224_101010123.jpg", "holiday.jpg"],
             "2 files passed over without a date hold one in their names or their folders'"),
            # A day alone counts; and a screenshot's time behind " at ", on a 12-hour clock.
            (["IMG-20191006-WA0002.jpg", "Screenshot 2021-05-01 at 10.11.12.png",
              "Screen Shot 2019-01-02 at 3.04.05 PM.png"],
             "3 files passed over without a date hold one in their names or their folders'"),
            ([os.path.join("2019-07-14 Holiday", "beach.jpg")],
             "1 file passed over without a date holds one in its name or its folder's"),
            (["holiday.jpg"], None),
        ]
        for index, (names, hint) in enumerate(cases):
            with self.subTest(names=names):
                src = self.path("src%d" % index)
                for name in names:
                    write(os.path.join(src, name), NO_DATE + name.encode())
                result = run(["--archive", target_path(self.path("archive")), target_path(src)])
                self.assertEqual(result.returncode, 0, result.stderr)
                hints = [line for line in result.stdout.splitlines() if "--date-from-name" in line]
                if hint is None:
                    self.assertEqual(hints, [])
                else:
                    self.assertEqual(hints, ["zorvane-file: %s: --date-from-name takes %s"
                                             % (hint, "it" if hint.startswith("1 ") else "them")])
                # With the option given, or quiet, there is nothing to hint at.
                for options in (["--date-from-name"], ["-q"]):
                    again = run(options + ["-n", "--archive", target_path(self.path("archive")), target_path(src)])
                    self.assertNotIn("--date-from-name takes", again.stdout)


if __name__ == "__main__":
    cli_support.main(__doc__)

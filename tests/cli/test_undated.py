"""zorvane-file and the files it cannot date: --date-from-file-times, the
last resort of a file's own times and its refusals, and --keep-undated, the
undated area of the archive, with --safe-to-wipe and --verify over it.

Usage: test_undated.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py).
"""
import os
import subprocess
import time
import unittest

import cli_support
import exif_jpeg
from cli_support import (target_path, host_path, run, write, read, read_report, records_by_source, TempCase,
                         MEDIA_FIXTURES, media_fixture)


def touch(path, when):
    """Sets path's modification time as touch -d does, in the local zone."""
    subprocess.run(["touch", "-d", when, path], check=True)


@unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
class FileTimesTest(TempCase):
    def test_a_file_nothing_else_dates_takes_its_times_unless_no_camera_wrote_them(self):
        dated = exif_jpeg.photo("2021:06:07 08:09:10", b"dated inside")
        cases = [  # name, bytes, modification time, options, (outcome, archive name, date source), refusal's words
            ("scan.jpg", media_fixture("plain.jpg"), "2019-03-04 05:06:07", [],
             ("copied", "2019/03/04/20190304-050607-00.jpg", "file-times"), None),
            ("first-year.jpg", media_fixture("plain.jpg") + b"1", "1992-01-01 00:00:01", [],
             ("copied", "1992/01/01/19920101-000001-00.jpg", "file-times"), None),
            ("saved.png", media_fixture("plain.png"), "2001-02-03 04:05:06", [],
             ("copied", "2001/02/03/20010203-040506-00.png", "file-times"), None),
            # A date inside comes first.
            ("inside.jpg", dated, "2019-03-04 05:06:08", [],
             ("copied", "2021/06/07/20210607-080910-00.jpg", "exif:DateTimeOriginal"), None),
            # FAT's epoch, which a camera whose clock was never set writes, and before it.
            ("unset-clock.jpg", media_fixture("plain.jpg") + b"2", "1980-01-01 00:00:00", [], None, "FAT's epoch"),
            ("before-fat.jpg", media_fixture("plain.jpg") + b"3", "1979-12-31 23:59:59", [], None, "FAT's epoch"),
            # Before the kind existed.
            ("early.jpg", media_fixture("plain.jpg") + b"4", "1991-12-31 23:59:59", [], None,
             "before .jpg files were made (1992)"),
            ("early.png", media_fixture("plain.png") + b"5", "1995-06-01 12:00:00", [], None,
             "before .png files were made (1996)"),
            # A name's date is the name's option's to take.
            ("IMG_20200827_231612.jpg", media_fixture("plain.jpg") + b"6", "2019-03-04 05:06:09", [], None,
             "--date-from-name takes it"),
            ("IMG_20200827_231613.jpg", media_fixture("plain.jpg") + b"7", "2019-03-04 05:06:09", ["--date-from-name"],
             ("copied", "2020/08/27/20200827-231613-00.jpg", "name"), None),
        ]
        for name, data, when, options, filed, refusal in cases:
            with self.subTest(name):
                source = self.path("card", name)
                write(source, data)
                touch(source, when)
                archive = self.path("archive")
                report = self.path(name + ".jsonl")
                result = run(["--date-from-file-times", "--report", target_path(report), "--archive",
                              target_path(archive)] + options + [target_path(source)])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                [record] = read_report(report)
                if filed:
                    self.assertEqual((record["outcome"], os.path.relpath(host_path(record["archive"]), archive)
                                      .replace(os.sep, "/"), record["date_source"]), filed)
                else:
                    self.assertEqual((record["outcome"], record["reason"]), ("passed-over", "no-date"))
                    self.assertIn(refusal, record["detail"])
                # Without the option, the file's times are never taken.
                plain = run(["-n", "--report", "-", "--archive", target_path(self.path("other"))] + options +
                            [target_path(source)])
                self.assertNotIn('"file-times"', plain.stdout)

    def test_verify_notes_a_file_dated_by_its_times(self):
        source = self.path("card", "scan.jpg")
        write(source, media_fixture("plain.jpg"))
        touch(source, "2019-03-04 05:06:07")
        archive = self.path("archive")
        self.assertEqual(run(["-q", "--date-from-file-times", "--archive", target_path(archive),
                              target_path(source)]).returncode, 0)
        result = run(["--verify", "-v", "--archive", target_path(archive)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        [note] = [line for line in result.stdout.splitlines() if "20190304-050607-00.jpg: note:" in line]
        self.assertIn("dated by its file times", note)


if __name__ == "__main__":
    cli_support.main(__doc__)

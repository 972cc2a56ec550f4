"""zorvane-file and the files it cannot date: --date-from-file-times, the
last resort of a file's own times and its refusals, and --keep-undated, the
undated area of the archive, with --safe-to-wipe and --verify over it.

Usage: test_undated.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py).
"""
import os
import shutil
import subprocess
import unittest

import cli_support
import exif_jpeg
from cli_support import (target_path, host_path, run, write, read_report, records_by_source, archive_files, wipe_listed,
                         TempCase, MEDIA_FIXTURES, media_fixture)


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


def photo(second, tag=b""):
    return exif_jpeg.photo("2021:06:07 08:09:%02d" % second, b"card photo %d " % second + tag)


def undated(tag):
    """A JPEG without a date inside, as editors and scanners write them."""
    return exif_jpeg.jpeg(exif_jpeg.jfif_app0(), b"no date inside " + tag)


class UndatedAreaTest(TempCase):
    def archive(self):
        return self.path("archive")

    def card(self, name, files):
        for relative, data in files.items():
            write(self.path(name, relative), data)
        return self.path(name)

    def file(self, card, *options):
        report = self.path("report-%d.jsonl" % len(os.listdir(self.dir)))
        result = run(["--report", target_path(report), "--archive", target_path(self.archive())] + list(options) +
                     [target_path(card)])
        return result, {os.path.relpath(path, card).replace(os.sep, "/"): record
                        for path, record in records_by_source(read_report(report)).items()}

    def check(self, card, *options):
        return run(["--safe-to-wipe", "--archive", target_path(self.archive())] + list(options) + [target_path(card)])

    def undated_area(self):
        """{path below the undated area: bytes}, its sums aside."""
        return {name: data for name, data in archive_files(self.archive()).items() if name.startswith("undated/")}

    @unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
    def test_cards_are_safe_to_wipe_once_what_cannot_be_dated_is_kept(self):
        cards = [  # name, files, what the wipe check lists before, what --keep-undated keeps, listed after
            ("phone", {"DCIM/Camera/IMG_20210501_101112.jpg": photo(12),
                       "Pictures/Screenshots/Screenshot_20210501-101113.png": media_fixture("plain.png"),
                       "Pictures/WhatsApp Images/IMG-20191006-WA0002.jpg": media_fixture("plain.jpg"),
                       "Documents/scan.jpg": undated(b"scan"),
                       "DCIM/.thumbnails/1620000000.jpg": photo(13),
                       "DCIM/Camera/.trashed-1620000000-IMG_1.jpg": photo(14)},
             {"DCIM/Camera/IMG_20210501_101112.jpg", "Pictures/Screenshots/Screenshot_20210501-101113.png",
              "Pictures/WhatsApp Images/IMG-20191006-WA0002.jpg", "Documents/scan.jpg",
              "DCIM/Camera/.trashed-1620000000-IMG_1.jpg"},
             {"Pictures/Screenshots/Screenshot_20210501-101113.png", "Pictures/WhatsApp Images/IMG-20191006-WA0002.jpg",
              "Documents/scan.jpg"},
             # A trashed photo is the user's, and a dot-name: it stays, listed.
             {"DCIM/Camera/.trashed-1620000000-IMG_1.jpg"}),
            ("mac export", {"IMG_0001.JPG": photo(1), "._IMG_0001.JPG": b"\0\5\x16\7", ".DS_Store": b"Bud1",
                            "Scans/letter.jpg": undated(b"letter"), "Scans/notes.txt": b"what the scans are\n",
                            "Scans/._letter.jpg": b"\0\5\x16\7 letter",
                            # A sidecar goes where its photo goes.
                            "Scans/letter.xmp": b'<?xml version="1.0"?><x:xmpmeta xmlns:x="adobe:ns:meta/"/>\n'},
             {"IMG_0001.JPG", "Scans/letter.jpg", "Scans/letter.xmp", "Scans/notes.txt"},
             {"Scans/letter.jpg", "Scans/letter.xmp", "Scans/notes.txt"}, set()),
        ]
        for name, files, before, kept, after in cards:
            with self.subTest(name):
                card = self.card(name, files)
                result = self.check(card)
                self.assertEqual((result.returncode, wipe_listed(result, card)), (1, before), result.stdout)
                # The hint names the option that gives them a place.
                self.assertRegex(result.stdout, r"passed over for want of a usable date: --keep-undated keeps (it|them) in ")
                dry, dry_records = self.file(card, "--keep-undated", "-n")
                self.assertEqual(self.undated_area(), {})
                real, records = self.file(card, "--keep-undated")
                self.assertEqual(real.returncode, 0, real.stdout + real.stderr)
                # The dry run decided as the real run did.
                decided = lambda rs: {n: (r["outcome"], r["archive"]) for n, r in rs.items()}  # noqa: E731
                self.assertEqual(decided(dry_records), decided(records))
                self.assertEqual({n for n, r in records.items() if r.get("date_source") == "undated"}, kept)
                # Each under the path it had below the card, with its bytes.
                self.assertEqual(self.undated_area(), {"undated/" + n: files[n] for n in kept})
                result = self.check(card)
                self.assertEqual((result.returncode, wipe_listed(result, card)), (1 if after else 0, after),
                                 result.stdout)
                for relative in after:
                    os.remove(os.path.join(card, relative))
                result = self.check(card)
                self.assertEqual(result.returncode, 0, result.stdout)
                # Nothing is copied twice.
                again, records = self.file(card, "--keep-undated")
                self.assertEqual({r["outcome"] for r in records.values()} - {"passed-over"}, {"already-held"})
                shutil.rmtree(self.archive())

    def test_a_name_is_never_replaced_and_bytes_held_are_not_copied_again(self):
        first = self.card("first", {"DCIM/IMG_1.JPG": undated(b"one"), "manifest-sha256.txt": b"a card's own list\n",
                                    "memo#1.txt": b"named with a number\n"})
        second = self.card("second", {"DCIM/IMG_1.JPG": undated(b"two"), "DCIM/IMG_1#1.JPG": undated(b"one"),
                                      "memo.txt": b"another memo\n", "memo#1.txt": b"named with a number\n"})
        self.assertEqual(self.file(first, "--keep-undated")[0].returncode, 0)
        result, records = self.file(second, "--keep-undated")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        where = lambda records: {  # noqa: E731
            n: (r["outcome"], os.path.relpath(host_path(r["archive"]), self.archive()).replace(os.sep, "/"))
            for n, r in records.items()}
        self.assertEqual(where(records), {
            # A name of the clash form is a name like any: its own, free.
            "DCIM/IMG_1#1.JPG": ("copied", "undated/DCIM/IMG_1#1.JPG"),
            # Another's bytes under its name: the first number free.
            "DCIM/IMG_1.JPG": ("copied", "undated/DCIM/IMG_1#2.JPG"),
            "memo.txt": ("copied", "undated/memo.txt"),
            "memo#1.txt": ("already-held", "undated/memo#1.txt")})
        # Its bytes under its name with a number: held there.
        third = self.card("third", {"DCIM/IMG_1.JPG": undated(b"two")})
        result, records = self.file(third, "--keep-undated")
        self.assertEqual(where(records), {"DCIM/IMG_1.JPG": ("already-held", "undated/DCIM/IMG_1#2.JPG")})
        self.assertEqual(self.undated_area(), {
            "undated/DCIM/IMG_1.JPG": undated(b"one"), "undated/DCIM/IMG_1#1.JPG": undated(b"one"),
            "undated/DCIM/IMG_1#2.JPG": undated(b"two"), "undated/manifest-sha256#1.txt": b"a card's own list\n",
            "undated/memo#1.txt": b"named with a number\n", "undated/memo.txt": b"another memo\n"})
        # Each folder's sums, as sha256sum checks them.
        for folder in ("undated", "undated/DCIM"):
            with self.subTest(folder=folder):
                check = subprocess.run(["sha256sum", "--strict", "-c", "manifest-sha256.txt"],
                                       cwd=os.path.join(self.archive(), folder), capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertEqual(len(check.stdout.splitlines()), 3, check.stdout)

    def test_verify_holds_each_file_of_the_undated_area_against_its_sum(self):
        card = self.card("card", {"a/scan.jpg": undated(b"scan"), "a/b/notes.txt": b"notes\n", "IMG_1.JPG": photo(1)})
        self.assertEqual(self.file(card, "--keep-undated")[0].returncode, 0)
        verify = lambda: run(["--verify", "--archive", target_path(self.archive())])  # noqa: E731
        result = verify()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(": 3 files in 1 day folder, 0 problems", result.stdout)
        with open(os.path.join(self.archive(), "undated", "a", "scan.jpg"), "ab") as f:
            f.write(b"changed")
        os.remove(os.path.join(self.archive(), "undated", "a", "b", "notes.txt"))
        result = verify()
        self.assertEqual(result.returncode, 1, result.stdout)
        problems = {os.path.relpath(host_path(line.split(": ")[0]), self.archive()).replace(os.sep, "/"):
                    line.split(": ")[1] for line in result.stdout.splitlines() if not line.startswith("zorvane-file:")}
        self.assertEqual(problems, {"undated/a/scan.jpg": "damaged since filed", "undated/a/b/notes.txt": "missing"})


if __name__ == "__main__":
    cli_support.main(__doc__)

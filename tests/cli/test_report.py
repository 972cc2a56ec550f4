"""zorvane-file's report and output: one record per file met with its
outcome, archive name and reason; what is no regular file; the report
never written over a file that is not one; the system's words for a copy
that fails; the report on standard output, counts' plural forms, and no
progress line on a pipe.

Usage: test_report.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import json
import os
import shutil
import socket
import stat
import tempfile

import cli_support
from cli_support import (UNDER_WINE, target_path, host_path, run, run_as_written, write, read, archive_files,
                         summary_match, summary_counts, read_report, records_by_source, make_mixed_tree, TempCase)
import exif_jpeg
from media_corpus import PHOTO_A, PHOTO_B, PHOTO_LEAP


class ReportTest(TempCase):
    def test_every_file_met_has_one_line_with_its_outcome_archive_name_and_reason(self):
        archive = self.path("archive")
        write(self.path("earlier", "IMG_A.JPG"), PHOTO_A)
        self.assertEqual(run(["--archive", target_path(archive), target_path(self.path("earlier"))]).returncode, 0)
        held_name = os.path.join(archive, "2013/07/05/20130705-090807-00.jpg")
        cases = [  # source below src, its bytes, outcome, reason, detail (a part of it), archive name
            ("IMG_B.JPG", PHOTO_B, "copied", None, "", "2013/07/05/20130705-090807-01.jpg"),
            ("held/copy.jpeg", PHOTO_A, "already-held", None, "", "2013/07/05/20130705-090807-00.jpg"),
            ("写真/leap.JPEG", PHOTO_LEAP, "copied", None, "", "2020/02/29/20200229-235959-00.jpg"),
            # What was found, in the detail: the name's extension, the first
            # bytes' kind, the date's value.
            ("notes.txt", b"not a photo", "passed-over", "not-jpeg-name", "named .txt", None),
            ("photo.png.jpg.bak", PHOTO_A, "passed-over", "not-jpeg-name", "named .bak", None),
            ("README", b"x", "passed-over", "not-jpeg-name", "a name without an extension", None),
            ("jfif.jpg", exif_jpeg.jpeg(exif_jpeg.jfif_app0(), b"no exif"), "passed-over", "no-exif-first",
             "JPEG with JFIF first, no EXIF", None),
            ("empty.jpg", b"", "passed-over", "no-exif-first", "empty file", None),
            ("png.jpg", b"\x89PNG\r\n\x1a\n" + bytes(64), "passed-over", "no-exif-first", "PNG image", None),
            ("heic.jpg", b"\0\0\0\x18ftypheic" + bytes(64), "passed-over", "no-exif-first", "HEIC image", None),
            ("text.jpg", b"just some words\n", "passed-over", "no-exif-first", "text", None),
            ("undated.jpg", exif_jpeg.jpeg(exif_jpeg.exif_app1("2013:07:05 09:08:07", with_capture_date=False), b""),
             "passed-over", "no-capture-date", "an EXIF record without DateTimeOriginal", None),
            ("old.jpg", exif_jpeg.photo("1949:12:31 23:59:59"), "passed-over", "date-out-of-range",
             'year 1949 in "1949:12:31 23:59:59"', None),
            ("month.jpg", exif_jpeg.photo("2013:13:05 09:08:07"), "passed-over", "date-out-of-range",
             'month 13 in "2013:13:05 09:08:07"', None),
            ("second.jpg", exif_jpeg.photo("2013:07:05 09:08:60"), "passed-over", "date-out-of-range",
             'second 60 in "2013:07:05 09:08:60"', None),
        ]
        for source, data, *_ in cases:
            write(self.path("src", source), data)
        if not UNDER_WINE:
            os.mkfifo(self.path("src", "fifo.jpg"))
            cases.append(("fifo.jpg", None, "passed-over", "not-regular-file", "FIFO", None))
        report = self.path("report.jsonl")

        # The window's rules: every reason of theirs, as the window decides.
        result = run(["--window-rules", "--report", target_path(report), "--archive", target_path(archive),
                      target_path(self.path("src"))])
        self.assertEqual(result.returncode, 0, result.stderr)
        records = records_by_source(read_report(report))
        self.assertEqual(set(records), {self.path("src", c[0]) for c in cases})
        self.assertEqual(summary_counts(result)[0][0], len(records))
        for source, data, outcome, reason, detail, name in cases:
            with self.subTest(source=source):
                record = records[self.path("src", source)]
                self.assertEqual(set(record), {"path", "outcome", "archive", "reason", "detail"})
                self.assertEqual((record["outcome"], record["reason"]), (outcome, reason))
                self.assertEqual(record["detail"], detail)
                if name is None:
                    self.assertIsNone(record["archive"])
                else:
                    self.assertEqual(host_path(record["archive"]), os.path.join(archive, name))
                    self.assertEqual(read(os.path.join(archive, name)), data)
        self.assertEqual(read(held_name), PHOTO_A)

    def test_what_is_no_regular_file_is_passed_over_saying_what_it_is(self):
        src = self.path("src")
        os.makedirs(src)

        def make_socket(path):
            listener = socket.socket(socket.AF_UNIX)
            self.addCleanup(listener.close)
            listener.bind(path)

        if UNDER_WINE:
            # Found in a folder, "nul.jpg" is opened as the device NUL; given by
            # name, as NUL itself is, it resolves to \\.\nul, no photo's name.
            cases = [("nul.jpg", lambda path: write(path, b""), "character device")]
            device, given_by_name = "NUL", []
        else:
            cases = [  # a photo's name, how it is made, what the report's detail says
                ("fifo.jpg", os.mkfifo, "FIFO"),
                ("socket.jpg", make_socket, "socket"),  # which not even an open takes
                ("null.jpg", lambda path: os.symlink("/dev/null", path), "character device"),
            ]
            try:  # a loop device's node, whose device need not be there: its open fails
                os.mknod(os.path.join(src, "block.jpg"), stat.S_IFBLK | 0o600, os.makedev(7, 250))
                cases.append(("block.jpg", lambda path: None, "block device"))
            except PermissionError:
                pass
            # Given by name, /dev/null is no photo's name: it is passed over unopened.
            device, given_by_name = "/dev/null", cases
        for name, make, _ in cases:
            make(os.path.join(src, name))
        runs = [  # the PATHs, the rules, the cases that the run meets
            ([target_path(src)], [], cases),
            ([target_path(src)], ["--window-rules"], cases),
            ([device] + [target_path(os.path.join(src, name)) for name, _, _ in given_by_name], [], given_by_name),
        ]
        for number, (paths, rules, met) in enumerate(runs):
            with self.subTest(paths=paths, rules=rules):
                report = self.path("report-%d.jsonl" % number)
                archive = self.path("archive-%d" % number)
                result = run(["-v", "--report", target_path(report), "--archive", target_path(archive)] + rules + paths)
                self.assertEqual(result.returncode, 0, result.stderr)
                records = read_report(report)
                lines = result.stdout.splitlines()
                if met:
                    groups = summary_match(result).group("groups").split(", ")
                    self.assertIn("%d not a regular file" % len(met), groups)
                for name, _, found in met:
                    (record,) = [r for r in records if host_path(r["path"]) == os.path.join(src, name)]
                    self.assertEqual((record["outcome"], record["reason"], record["detail"]),
                                     ("passed-over", "not-regular-file", found))
                    self.assertIn("passed over  %s: not a regular file: %s" % (record["path"], found), lines)
                if device in paths:
                    unopened = [r for r in records if r["reason"] != "not-regular-file"]
                    self.assertEqual([(r["reason"], r["detail"]) for r in unopened],
                                     [("not-media-name", "a name without an extension")])
                self.assertFalse(os.path.exists(os.path.join(archive, "2013")))

    def test_the_report_never_takes_the_place_of_a_file_that_is_not_a_report(self):
        # `--report *.JPG` makes the first photo the report's name: it must
        # stay as it is, and nothing be filed.
        cases = [  # what stands at the report's name; whether it is replaced
            ("photo", PHOTO_A, False),
            ("text", b"my notes", False),
            ("report", b'{"path": "x", "outcome": "copied"}\n', True),
            ("empty", b"", True),
        ]
        for name, before, replaced in cases:
            with self.subTest(name=name):
                src = self.path("src-" + name)
                write(os.path.join(src, "IMG_0001.JPG"), before)
                write(os.path.join(src, "IMG_0002.JPG"), PHOTO_B)
                report = os.path.join(src, "IMG_0001.JPG")
                archive = self.path("archive-" + name)
                result = run(["--archive", target_path(archive), "--report", target_path(report),
                              target_path(os.path.join(src, "IMG_0002.JPG"))])
                if replaced:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual([r["outcome"] for r in read_report(report)], ["copied"])
                else:
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn("not a report", result.stderr)
                    self.assertEqual(read(report), before)
                    self.assertFalse(os.path.exists(archive))

    def test_a_copy_that_fails_is_reported_with_the_systems_message(self):
        disk = os.environ.get("ZORVANE_SMALL_DISK", "")
        if not os.path.exists(os.path.join(disk, "small-disk")):
            self.skipTest("no small disk mounted (needs root)")
        archive = tempfile.mkdtemp(prefix="cli-report-", dir=disk)
        self.addCleanup(shutil.rmtree, archive, True)
        big = exif_jpeg.photo("2013:07:05 09:08:07", os.urandom(256 * 1024))
        write(self.path("src", "IMG_1.JPG"), big)
        report = self.path("report.jsonl")
        result = run(["--report", target_path(report), "--archive", target_path(archive),
                      target_path(self.path("src"))])
        self.assertEqual(result.returncode, 1, result.stderr)
        (record,) = read_report(report)
        self.assertEqual((record["outcome"], record["reason"]), ("failed", "disk-full"))
        # The system's own words, in the system's language under Wine.
        self.assertRegex(record["detail"], r"." if UNDER_WINE else r"No space left on device")
        self.assertIn("could not file", result.stderr)
        self.assertIn(record["detail"], result.stderr)
        self.assertEqual(archive_files(archive), {})

    def test_names_that_are_not_utf8_come_back_byte_for_byte(self):
        if UNDER_WINE:
            self.skipTest("Windows names are text in the code page")
        name = b"caf\xe9 \xff.txt"
        src = os.fsencode(self.path("src"))
        os.makedirs(src)
        with open(os.path.join(src, name), "wb") as f:
            f.write(b"x")
        report = self.path("report.jsonl")
        result = run(["--report", report, "--archive", self.path("archive"), self.path("src")])
        self.assertEqual(result.returncode, 0, result.stderr)
        (record,) = read_report(report)
        self.assertEqual(os.fsencode(record["path"]), os.path.join(src, name))


class OutputTest(TempCase):
    def test_report_to_standard_output_leaves_it_to_the_report(self):
        make_mixed_tree(self.path("src"))
        for options in (["--report", "-"], ["--report=-", "-v"]):
            with self.subTest(options=options):
                archive = self.path("archive-%d" % len(options[0]))
                result = run(options + ["--archive", target_path(archive), target_path(self.path("src"))])
                self.assertEqual(result.returncode, 0, result.stderr)
                records = [json.loads(line) for line in result.stdout.splitlines()]
                self.assertEqual(len(records), 7)
                self.assertFalse(os.path.exists("-"))
                # The summary, and the -v lines, went to standard error.
                self.assertEqual(summary_counts(result, stream="stderr"), ((7, 3, 1, 3, 0), False))
                self.assertEqual(len(result.stderr.splitlines()), 8 if "-v" in options else 1)

    def test_counts_take_the_singular_and_plural_forms(self):
        cases = [  # photos of distinct days filed, then checked; the verify summary
            (1, "1 file in 1 day folder, 0 problems"),
            (2, "2 files in 2 day folders, 0 problems"),
        ]
        for count, words in cases:
            with self.subTest(count=count):
                archive = self.path("archive-%d" % count)
                for i in range(count):
                    write(self.path("src-%d" % count, "IMG_%d.JPG" % i),
                          exif_jpeg.photo("2013:07:%02d 09:08:07" % (i + 1)))
                self.assertEqual(run(["--archive", target_path(archive),
                                      target_path(self.path("src-%d" % count))]).returncode, 0)
                checked = run(["--verify", "--archive", target_path(archive)])
                self.assertIn(words + " in ", checked.stdout)
        write(self.path("archive-1", "2013", "07", "01", "stray.txt"), b"x")
        checked = run(["--verify", "--archive", target_path(self.path("archive-1"))])
        self.assertIn("1 file in 1 day folder, 1 problem in ", checked.stdout)

    def test_no_progress_line_on_a_pipe(self):
        make_mixed_tree(self.path("src"))
        for args in ([target_path(self.path("src"))], ["--verify"]):
            with self.subTest(args=args):
                result = run_as_written(["--archive", target_path(self.path("archive"))] + args)
                self.assertNotIn("\r", result.stdout + result.stderr)
                self.assertNotIn("%", result.stdout + result.stderr)


if __name__ == "__main__":
    cli_support.main(__doc__)

"""zorvane-file filing real trees: exit status and the summary's counts, what
lands in the archive, relative paths and the archive's default place, paths
of any length, two runs at once, an archive disk that fills up or is
read-only, and stopping with Ctrl+C.

Usage: test_filing.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import contextlib
import os
import shutil
import signal
import subprocess
import time

import cli_support
from cli_support import (UNDER_WINE, HINT, VERIFY_SUMMARY, target_path, host_path, command_line, OUTPUT_ENCODING, run,
                         write, read, archive_files, count_files, summary_match, summary_counts, read_report,
                         records_by_source, make_mixed_tree, MIXED_ARCHIVE_NAMES, TempCase, held_once, write_card)
import exif_jpeg
from media_corpus import PHOTO_A, PHOTO_B, PHOTO_LEAP
import mounts


class FilingTest(TempCase):
    def test_mixed_tree_is_counted_and_filed_then_held_on_the_second_run(self):
        make_mixed_tree(self.path("src"))
        archive = self.path("new-archive")  # does not exist yet
        args = ["--window-rules", "--archive", target_path(archive), target_path(self.path("src"))]

        first = run(args)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(summary_counts(first), ((7, 3, 1, 3, 0), False))
        self.assertEqual(summary_match(first).group("groups"), "1 not a photo name, 2 no usable date")
        # Something was passed over and neither -v nor --report was given.
        self.assertEqual(first.stdout.splitlines()[-1], HINT)
        filed = archive_files(archive)
        self.assertEqual(set(filed), MIXED_ARCHIVE_NAMES)
        self.assertEqual({filed["2013/07/05/20130705-090807-00.jpg"],
                          filed["2013/07/05/20130705-090807-01.jpg"]}, {PHOTO_A, PHOTO_B})
        self.assertEqual(filed["2020/02/29/20200229-235959-00.jpg"], PHOTO_LEAP)

        second = run(args)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(summary_counts(second), ((7, 0, 4, 3, 0), False))
        self.assertEqual(archive_files(archive), filed)

    def test_a_photo_that_cannot_be_filed_exits_1_and_is_named(self):
        write(self.path("src", "IMG_1.JPG"), PHOTO_A)
        write(self.path("src", "notes.txt"), b"passed over, not a failure")
        write(self.path("archive", "2013"), b"a file where the year folder belongs")

        result = run(["--archive", target_path(self.path("archive")), target_path(self.path("src"))])
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(summary_counts(result), ((2, 0, 0, 1, 1), False))
        self.assertIn("could not file", result.stderr)
        self.assertIn("IMG_1.JPG", result.stderr)

    def test_relative_paths_and_an_archive_inside_the_walked_tree(self):
        write(self.path("work", "src", "IMG_1.JPG"), PHOTO_A)
        write(self.path("work", "src", "IMG_2.JPG"), PHOTO_B)
        # The archive lies inside the tree being walked: it must not be walked
        # itself (its files would come back as already held). "." and ".."
        # spell the folders differently from the walker's own paths.
        result = run(["--archive", os.path.join("src", ".", "arch"), "./src/../src", "src/IMG_1.JPG"],
                     cwd=self.path("work"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(summary_counts(result), ((3, 2, 1, 0, 0), False))
        self.assertEqual(set(archive_files(self.path("work", "src", "arch"))),
                         {"2013/07/05/20130705-090807-00.jpg", "2013/07/05/20130705-090807-01.jpg"})

    def test_a_folder_name_ending_in_a_trail_byte_that_reads_as_a_separator(self):
        # In code page 932 "ソ" is 83 5C: its trail byte is the value of '\'.
        # A trailing separator is stripped from PATHs, but this one is no separator.
        write(self.path("src", "ソ", "IMG_1.JPG"), PHOTO_A)
        archive = target_path(self.path("archive"))
        result = run(["--archive", archive, "ソ"], cwd=self.path("src"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(summary_counts(result), ((1, 1, 0, 0, 0), False))

    def test_default_archive_is_photo_in_the_current_folder_or_beside_the_windows_program(self):
        # An installed POSIX program's folder is no place for photos; the
        # Windows console program keeps the archive where the window does.
        program = self.path("bin", os.path.basename(cli_support.PROGRAM))
        os.makedirs(self.path("bin"))
        shutil.copy2(cli_support.PROGRAM, program)
        write(self.path("work", "src", "IMG_1.JPG"), PHOTO_A)
        expected = self.path("bin", "photo") if UNDER_WINE else self.path("work", "photo")
        other = self.path("work", "photo") if UNDER_WINE else self.path("bin", "photo")

        result = run([target_path(self.path("work", "src"))], cwd=self.path("work"), program=program)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(archive_files(expected), {"2013/07/05/20130705-090807-00.jpg": PHOTO_A})
        self.assertFalse(os.path.exists(other))
        self.assertEqual(host_path(summary_match(result).group("archive")), expected)
        checked = run(["--verify"], cwd=self.path("work"), program=program)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertEqual(host_path(VERIFY_SUMMARY.search(checked.stdout).group(1)), expected)


class ArchiveDiskTest(TempCase):
    """A real archive disk that refuses copies: a small ext4 that fills up,
    and one mounted read-only. What is written stays whole and reported; the
    system's reason reaches the report and standard error; a full disk stops
    the copies and the rest are reported not attempted."""

    COUNT = 20
    PHOTO_SIZE = 200 * 1024

    def mounted(self, options, size_mib=2):
        why = mounts.why_not_mountable()
        if why:
            self.skipTest(why)
        image = self.path("disk.img")
        mounts.make_ext4_image(image, size_mib)
        stack = contextlib.ExitStack()
        self.addCleanup(stack.close)
        stack.enter_context(mounts.loop_mount(image, self.path("disk"), options))
        return self.path("disk")

    def sources(self):
        photos = {}
        for i in range(self.COUNT):
            data = exif_jpeg.photo("2013:07:%02d 09:08:07" % (i + 1), os.urandom(self.PHOTO_SIZE))
            write(self.path("src", "IMG_%02d.JPG" % i), data)
            photos[data] = i
        return photos

    def file(self, archive):
        report = self.path("report.jsonl")
        result = run(["--report", target_path(report), "--archive", target_path(archive),
                      target_path(self.path("src"))])
        return result, records_by_source(read_report(report))

    def test_a_full_disk_stops_the_copies_and_the_rest_are_not_attempted(self):
        sources = self.sources()
        archive = os.path.join(self.mounted("defaults"), "archive")
        result, records = self.file(archive)
        self.assertEqual(result.returncode, 1, result.stderr)
        match = summary_match(result)
        (seen, filed, held, passed, failed), _ = summary_counts(result)
        not_attempted = int(match.group("not_attempted"))
        self.assertEqual((seen, held, passed, failed), (self.COUNT, 0, 0, 1))
        self.assertGreater(filed, 0)
        self.assertEqual(filed + failed + not_attempted, self.COUNT)
        self.assertEqual(match.group("stopped_by"), "disk full")
        outcomes = sorted((r["outcome"], r["reason"]) for r in records.values())
        self.assertEqual(outcomes, sorted([("copied", None)] * filed + [("failed", "disk-full")]
                                          + [("not-attempted", "disk-full")] * not_attempted))
        (failure,) = [r for r in records.values() if r["outcome"] == "failed"]
        # The system's own words ("Disk full" under Wine), said once.
        self.assertRegex(failure["detail"], r"[Dd]isk full|ディスクがいっぱい" if UNDER_WINE else r"No space left on device")
        self.assertEqual(result.stderr.count("could not file"), 1, result.stderr)
        self.assertIn(failure["detail"], result.stderr)
        # What was reported copied is whole; nothing else is there, not even
        # a partial copy under a temporary name.
        filed_files = archive_files(archive)
        self.assertEqual(len(filed_files), filed)
        for name, data in filed_files.items():
            self.assertIn(data, sources, name)
        checked = run(["--verify", "--archive", target_path(archive)])
        self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_a_read_only_disk_names_its_cause(self):
        self.sources()
        disk = self.mounted("ro")
        # The folder can't be made: the set-up says why.
        refused = run(["--archive", target_path(os.path.join(disk, "archive")), target_path(self.path("src"))])
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertRegex(refused.stderr, r"cannot make archive folder .*archive: " +
                         (r"\S" if UNDER_WINE else r"Read-only file system"))

        # The disk's root is there: each year folder can't be made.
        result, records = self.file(disk)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(archive_files(disk), {})
        failed = [r for r in records.values() if r["outcome"] == "failed"]
        for record in failed:
            self.assertRegex(record["detail"], r"^cannot make the folder .*2013: \S")
            self.assertIn(record["detail"], result.stderr)
        if UNDER_WINE:
            # Wine reports a read-only file system as access denied, which
            # stops nothing: each photo is tried.
            self.assertEqual(len(failed), self.COUNT)
        else:
            self.assertEqual(len(failed), 1)
            self.assertEqual(failed[0]["reason"], "archive-read-only")
            self.assertIn("Read-only file system", failed[0]["detail"])
            self.assertEqual(summary_match(result).group("stopped_by"), "archive read-only")


class LongPathTest(TempCase):
    """Nothing is passed over for the length of its path: every photo is
    filed, natively and by the Windows build, whose wide calls take the
    long path form beyond MAX_PATH characters."""

    def deep_tree(self, src):
        """A tree 200 folders deep with a photo in each folder."""
        paths = []
        folder = src
        for level in range(200):
            folder = os.path.join(folder, "d")
            paths.append(os.path.join(folder, "IMG_%04d.JPG" % level))
            write(paths[-1], exif_jpeg.photo("2019:01:01 %02d:%02d:00" % (level // 60, level % 60), b"%d" % level))
        return paths

    def long_path(self, src):
        """One photo at a path of about 4,000 bytes."""
        folder = src
        while len(folder) < 3800:
            folder = os.path.join(folder, "f" * 200)
        path = os.path.join(folder, "IMG_0001.JPG")
        write(path, PHOTO_A)
        return [path]

    def test_every_photo_is_filed_or_fails_with_its_reason_however_long_its_path(self):
        cases = [  # what, its maker, whether the photo itself is named rather than the folder
            ("a tree 200 folders deep", self.deep_tree, False),
            ("a photo at 4,000 bytes", self.long_path, False),
            ("a photo at 4,000 bytes named itself", self.long_path, True),
        ]
        for what, make, named in cases:
            with self.subTest(what):
                src, archive, report = self.path(what, "src"), self.path(what, "archive"), self.path(what, "r.jsonl")
                sources = make(src)
                given = sources[0] if named else src
                result = run(["--report", target_path(report), "--archive", target_path(archive), target_path(given)])
                records = read_report(report)
                (seen, filed, held, passed, failed), _ = summary_counts(result)
                self.assertEqual((seen, held, passed), (len(records), 0, 0))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((filed, failed), (len(sources), 0))
                held_once(self, archive, sources)


class ConcurrentRunsTest(TempCase):
    """Two runs at once, the second started as the first goes: a name that
    the other run took with the same photo holds it, and no photo is held
    twice."""

    def run_both(self, first_paths, second_paths, archive):
        processes = [subprocess.Popen(command_line(["-q", "--archive", target_path(archive)] +
                                                   [target_path(p) for p in paths]),
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, **OUTPUT_ENCODING)
                     for paths in (first_paths, second_paths)]
        for process in processes:
            stdout, stderr = process.communicate(timeout=600)
            self.assertEqual(process.returncode, 0, stdout + stderr[-3000:])

    def test_two_runs_over_one_card_or_overlapping_parts_of_it_both_exit_0_and_hold_each_photo_once(self):
        sources = write_card(self.path("card"), 3, 60, size=64 * 1024)
        rolls = [self.path("card", "roll%d" % i) for i in range(3)]
        cases = [("one card", [self.path("card")], [self.path("card")]),
                 ("overlapping parts", rolls[:2], rolls[1:])]
        for what, first, second in cases:
            with self.subTest(what):
                archive = self.path("archive " + what)
                self.run_both(first, second, archive)
                held_once(self, archive, sources)


class StopTest(TempCase):
    COUNT = 400
    UNNAMED_COPIES_AT_MOST = 256  # copies written but not yet named, at any moment

    def test_ctrl_c_completes_the_file_in_progress_and_files_nothing_after_it(self):
        sources = {}
        for i in range(self.COUNT):
            data = exif_jpeg.photo("2015:%02d:%02d 10:00:00" % (i % 12 + 1, i % 28 + 1),
                                   os.urandom(256 * 1024) + b"%d" % i)
            write(self.path("src", "%03d" % (i // 50), "IMG_%04d.JPG" % i), data)
            sources[data] = i
        archive = self.path("archive")
        report = self.path("report.jsonl")
        # Under Wine, SIGINT reaches the program as a console Ctrl+C event.
        process = subprocess.Popen(command_line(["--report", target_path(report), "--archive", target_path(archive),
                                                 target_path(self.path("src"))]),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, **OUTPUT_ENCODING)
        try:
            deadline = time.monotonic() + 60
            while not count_files(archive) and time.monotonic() < deadline:
                time.sleep(0.001)
            # Frozen while the archive is counted, so that at most the file in
            # progress can be added after the count.
            process.send_signal(signal.SIGSTOP)
            held_at_signal = count_files(archive)
            process.send_signal(signal.SIGINT)
            process.send_signal(signal.SIGCONT)
            stdout, stderr = process.communicate(timeout=60)
        finally:
            process.kill()

        result = subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)
        self.assertEqual(result.returncode, 130, stderr)
        (seen, filed, held, passed, failed), stopped = summary_counts(result)
        self.assertTrue(stopped)
        self.assertIn("zorvane-file: stopped; the same command continues it, copying only what the archive does not "
                      "hold yet\n", stdout)
        filed_files = archive_files(archive)
        self.assertGreater(held_at_signal, 0)
        if not UNDER_WINE:
            # Windows runs the Ctrl+C handler on a thread of its own, which
            # may start a few files later; a POSIX signal handler runs at once.
            # Copies are put on disk and named in batches: those written but
            # not yet named at the signal are named after it, and the file in
            # progress is completed. The walk is in name order here, so what
            # was filed is the first part of it, with no gaps.
            self.assertLessEqual(len(filed_files), held_at_signal + self.UNNAMED_COPIES_AT_MOST + 1)
            filed_sources = sorted(sources[data] for data in filed_files.values())
            self.assertEqual(filed_sources, list(range(len(filed_files))))
        self.assertLess(len(filed_files), self.COUNT)
        self.assertEqual((seen, filed, held, passed, failed), (len(filed_files),) * 2 + (0, 0, 0))
        for name, data in filed_files.items():
            self.assertIn(data, sources, "%s is not a whole copy of a source" % name)
        # The report is whole up to where the run stopped: a line for every
        # file met, naming each copy that was made.
        records = read_report(report)
        self.assertEqual(len(records), seen)
        self.assertEqual({os.path.relpath(host_path(r["archive"]), archive).replace(os.sep, "/") for r in records},
                         set(filed_files))


if __name__ == "__main__":
    cli_support.main(__doc__)

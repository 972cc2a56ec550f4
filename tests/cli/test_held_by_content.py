"""zorvane-file holding a photo by its content: a photo is already held
wherever its bytes stand under a number of its second, found by the day
folder's sums (or byte for byte where a name has none), so a burst filed
by two runs in opposite orders, with a number freed below, is never filed
a second time; on a local disk the archive's copy found is read back, and
--safe-to-wipe reads it back wherever it is.
--window-rules keeps the window's "first number free or identical".

Usage: test_held_by_content.py ZORVANE_FILE [unittest arguments...], run
through tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the
Windows build under Wine).
"""
import os
import unittest

import cli_support
import exif_jpeg
from cli_support import target_path, host_path, run, write, read, read_report, archive_files, is_sum_file, TempCase

DATE = "2016:03:05 12:00:00"
DAY = "2016/03/05/20160305-120000-"
BURST = 4


def burst_photo(i):
    return exif_jpeg.photo(DATE, (b"frame %d of the burst " % i) * (200 + 50 * i))


def no_sums(archive):
    day = os.path.join(archive, *DAY.split("/")[:3])
    for name in os.listdir(day):
        if is_sum_file(name):
            os.remove(os.path.join(day, name))


def flip_a_byte(archive, number):
    path = os.path.join(archive, *(DAY + "%02d.jpg" % number).split("/"))
    data = bytearray(read(path))
    data[-10] ^= 0x01
    write(path, bytes(data))


# Each case: what is done to the archive the two runs left (00 freed, as a
# run that lost its name leaves it, or as a user who removed the frame),
# the options of the third run, the burst frames it is given (in that
# order), and where each ends: (outcome, number).
CASES = {
    "the sums find every frame above the free number": (
        None, (), (3, 2, 1), {3: ("already-held", 3), 2: ("already-held", 2), 1: ("already-held", 1)}),
    "without sums (a window's archive) the names of the second are compared": (
        no_sums, (), (3, 2, 1), {3: ("already-held", 3), 2: ("already-held", 2), 1: ("already-held", 1)}),
    "the freed frame itself is filed again, into its free number": (
        None, (), (0, 3), {0: ("copied", 0), 3: ("already-held", 3)}),
    "the dry run decides alike": (
        None, ("--dry-run",), (3, 1), {3: ("already-held", 3), 1: ("already-held", 1)}),
    "the window's rules take the first number free": (
        None, ("--window-rules",), (3, 2), {3: ("copied", 0), 2: ("already-held", 2)}),
    # A local disk reads a copy back at less cost than a sum: it is read
    # (a share's is not: tests/faults/test_shared_archive.py).
    "on a local disk a frame whose copy changed since it was filed is read, and filed again": (
        lambda archive: flip_a_byte(archive, 1), (), (1,), {1: ("copied", 0)}),
}


class HeldByContentTest(TempCase):
    def file(self, archive, sources, *options):
        report = self.path("report.jsonl")
        result = run(list(options) + ["--report", target_path(report), "--archive", target_path(archive)]
                     + [target_path(s) for s in sources])
        self.assertIn(result.returncode, (0, 1), result.stderr)
        decided = {}
        for record in read_report(report):
            archived = os.path.relpath(host_path(record["archive"]), archive).replace(os.sep, "/")
            decided[os.path.basename(host_path(record["path"]))] = (record["outcome"], archived)
        return result, decided

    def two_runs_in_opposite_orders(self, archive):
        """Frames 0 to 2 filed from one folder, then 3 to 1 from another, in
        the opposite order; then 00 is freed. The paths, by frame, on a card
        beside the archive."""
        frames = {}
        for i in range(BURST):
            frames[i] = os.path.join(os.path.dirname(archive), "card", "SAME_%d.JPG" % i)
            write(frames[i], burst_photo(i))
        self.assertEqual(self.file(archive, [frames[0], frames[1], frames[2]])[0].returncode, 0)
        result, decided = self.file(archive, [frames[3], frames[2], frames[1]])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(decided["SAME_3.JPG"], ("copied", DAY + "03.jpg"))
        os.remove(os.path.join(archive, *(DAY + "00.jpg").split("/")))
        return frames

    def test_a_later_run_never_files_a_frame_again_into_a_free_lower_number(self):
        for title, (change, options, given, expected) in CASES.items():
            with self.subTest(case=title):
                archive = self.path(title, "archive")
                frames = self.two_runs_in_opposite_orders(archive)
                if change:
                    change(archive)
                before = archive_files(archive)
                result, decided = self.file(archive, [frames[i] for i in given], *options)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(decided, {"SAME_%d.JPG" % i: (outcome, DAY + "%02d.jpg" % number)
                                           for i, (outcome, number) in expected.items()})
                after = archive_files(archive)
                copied = {DAY + "%02d.jpg" % n: read(frames[i]) for i, (o, n) in expected.items()
                          if o == "copied" and "--dry-run" not in options}
                self.assertEqual(after, dict(before, **copied))

    def test_the_wipe_check_reads_the_archives_copy_and_never_trusts_a_sum_alone(self):
        for damaged in (False, True):
            with self.subTest(damaged=damaged):
                archive = self.path(str(damaged), "archive")
                frames = self.two_runs_in_opposite_orders(archive)
                os.remove(frames[0])  # its copy was freed: the card keeps frames 1 to 3
                if damaged:
                    flip_a_byte(archive, 1)
                result, decided = self.file(archive, [self.path(str(damaged), "card")], "--safe-to-wipe")
                self.assertEqual(result.returncode, 1 if damaged else 0, result.stdout + result.stderr)
                self.assertEqual(decided["SAME_3.JPG"], ("already-held", DAY + "03.jpg"))
                self.assertEqual(decided["SAME_1.JPG"][0], "copied" if damaged else "already-held")
                self.assertIn("not safe to wipe" if damaged else "safe to wipe", result.stdout + result.stderr)


if __name__ == "__main__":
    cli_support.main(__doc__)

"""zorvane-file on real trees in temporary folders: exit status, the summary's
counts, what lands in the archive, usage errors, and stopping with Ctrl+C.

Usage: test_cli.py ZORVANE_FILE [unittest arguments...]
ZORVANE_CLI_RUNNER, when set, is a command that runs the program (Wine for
the Windows build); paths are then handed over in Windows form.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import exif_jpeg  # noqa: E402

PROGRAM = None  # set from the command line
RUNNER = os.environ.get("ZORVANE_CLI_RUNNER", "")
UNDER_WINE = bool(RUNNER)

SUMMARY = re.compile(r"^zorvane-file: (\d+) seen, (\d+) filed, (\d+) already held, "
                     r"(\d+) passed over, (\d+) failed in [0-9.]+ s(, stopped)?$", re.M)


def target_path(path):
    """A path as the program under test takes it."""
    if UNDER_WINE and os.path.isabs(path):
        return "Z:" + path.replace("/", "\\")
    return path


def command_line(args, program=None):
    return ([RUNNER] if RUNNER else []) + [program or PROGRAM] + args


def run(args, cwd=None, program=None):
    return subprocess.run(command_line(args, program), cwd=cwd, capture_output=True, text=True, timeout=120)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def archive_files(root):
    """{path below root, with '/': bytes} for every file in the archive."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root).replace(os.sep, "/")] = read(path)
    return found


def count_files(root):
    return sum(len(names) for _, _, names in os.walk(root))


def summary_counts(result):
    match = SUMMARY.search(result.stdout)
    if not match:
        raise AssertionError("no summary line in %r (stderr %r)" % (result.stdout, result.stderr))
    return tuple(int(n) for n in match.groups()[:5]), bool(match.group(6))


PHOTO_A = exif_jpeg.photo("2013:07:05 09:08:07", b"first photo of the second" * 100)
PHOTO_B = exif_jpeg.photo("2013:07:05 09:08:07", b"second photo of the same second" * 100)
PHOTO_LEAP = exif_jpeg.photo("2020:02:29 23:59:59", b"big-endian" * 100, order=">")


def make_mixed_tree(src):
    """Seven files reach the filing (three copied, one already held, three
    passed over); two dot-named entries are never looked at."""
    write(os.path.join(src, "a", "IMG_1.JPG"), PHOTO_A)
    write(os.path.join(src, "a", "IMG_2.jpeg"), PHOTO_B)
    write(os.path.join(src, "b", "deep", "copy.jpg"), PHOTO_A)
    write(os.path.join(src, "b", "be.JPEG"), PHOTO_LEAP)
    write(os.path.join(src, "b", "notes.txt"), b"not a photo")
    write(os.path.join(src, "b", "jfif.jpg"), exif_jpeg.jpeg(exif_jpeg.jfif_app0(), b"no exif"))
    write(os.path.join(src, "b", "old.JPG"), exif_jpeg.photo("1949:12:31 23:59:59"))
    write(os.path.join(src, "b", ".hidden.jpg"), exif_jpeg.photo("2001:01:01 00:00:00"))
    write(os.path.join(src, ".cache", "x.jpg"), exif_jpeg.photo("2002:02:02 00:00:00"))


MIXED_ARCHIVE_NAMES = {
    "2013/07/05/20130705-090807-00.jpg",
    "2013/07/05/20130705-090807-01.jpg",
    "2020/02/29/20200229-235959-00.jpg",
}


class TempCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zorvane-cli-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)


class FilingTest(TempCase):
    def test_mixed_tree_is_counted_and_filed_then_held_on_the_second_run(self):
        make_mixed_tree(self.path("src"))
        archive = self.path("new-archive")  # does not exist yet
        args = ["--archive", target_path(archive), target_path(self.path("src"))]

        first = run(args)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(summary_counts(first), ((7, 3, 1, 3, 0), False))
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

    def test_default_archive_is_photo_beside_the_program(self):
        program = self.path("bin", os.path.basename(PROGRAM))
        os.makedirs(self.path("bin"))
        shutil.copy2(PROGRAM, program)
        write(self.path("src", "IMG_1.JPG"), PHOTO_A)

        result = run([target_path(self.path("src"))], cwd=self.path("src"), program=program)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(archive_files(self.path("bin", "photo")),
                         {"2013/07/05/20130705-090807-00.jpg": PHOTO_A})


class UsageTest(TempCase):
    def test_usage_errors_exit_2_with_one_line_that_says_what_is_wrong(self):
        write(self.path("src", "IMG_1.JPG"), PHOTO_A)
        write(self.path("a-file"), b"x")
        src = target_path(self.path("src"))
        archive = target_path(self.path("archive"))
        cases = [
            ([], "no PATH given"),
            (["--archive", archive], "no PATH given"),
            (["--frobnicate", src], "unknown option --frobnicate"),
            ([src, "--archive"], "--archive needs a folder"),
            (["--archive=", src], "--archive needs a folder"),
            (["--archive", archive, "--archive=" + archive, src], "--archive given twice"),
            (["--archive", archive, target_path(self.path("no-such.jpg"))], "no such file or folder"),
            (["--archive", archive, src, target_path(self.path("gone"))], "no such file or folder"),
            (["--archive", target_path(self.path("a-file")), src], "cannot make archive folder"),
            (["--archive", target_path(self.path("missing", "parent", "archive")), src],
             "cannot make archive folder"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 2)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("zorvane-file: "), lines[0])
                self.assertIn(message, lines[0])
                self.assertEqual(result.stdout, "")
                self.assertFalse(os.path.exists(self.path("archive")), "nothing is filed on a usage error")

    def test_help_exits_0(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertIn("--archive DIR", result.stdout)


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
        # Under Wine, SIGINT reaches the program as a console Ctrl+C event.
        process = subprocess.Popen(command_line(["--archive", target_path(archive), target_path(self.path("src"))]),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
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


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()

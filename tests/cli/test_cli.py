"""zorvane-file on real trees in temporary folders: exit status, the summary's
counts, what lands in the archive, the dry run, the report, the archive
check, the command line's forms, usage errors, and stopping with Ctrl+C.

Usage: test_cli.py ZORVANE_FILE [unittest arguments...]
ZORVANE_CLI_RUNNER, when set, is a command that runs the program (Wine for
the Windows build); paths are then handed over in Windows form.
"""

import contextlib
import json
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path[:0] = [os.path.join(ROOT, "bench"), os.path.join(ROOT, "tests", "support"),
                os.path.join(ROOT, "tests", "faults")]
import exif_jpeg  # noqa: E402
from media_corpus import PHOTO_A, PHOTO_B, PHOTO_LEAP, make_media_corpus  # noqa: E402
import mounts  # noqa: E402
import path_argument_main  # noqa: E402

PROGRAM = None  # set from the command line
RUNNER = os.environ.get("ZORVANE_CLI_RUNNER", "")
UNDER_WINE = bool(RUNNER)

# The archive, then the counts, grouped in threes as the progress line's
# are: passed-over files by broad reason in brackets, and the files not
# attempted after the archive refused a copy for good, with that reason.
N = r"(\d{1,3}(?:,\d{3})*)"
SUMMARY = re.compile(r"^zorvane-file: into (?P<archive>.+?): " + N + " seen, " + N + " filed, " + N + " already held, "
                     + N + r" passed over(?: \((?P<groups>[^)]*)\))?, " + N + " failed"
                     r"(?:, (?P<not_attempted>[\d,]+) not attempted \((?P<stopped_by>[^)]*)\))? in [0-9.]+ s"
                     r"(?P<stopped>, stopped)?$", re.M)
DRY_SUMMARY = re.compile(r"^zorvane-file: into (?P<archive>.+?): " + N + " seen, " + N + " would be filed, " + N
                         + " already held, " + N + r" passed over(?: \((?P<groups>[^)]*)\))?, " + N
                         + r" would fail in [0-9.]+ s(?P<stopped>, stopped)?; dry run, nothing written$", re.M)
HINT = "zorvane-file: to see which files and why: -v, or --report FILE"
VERIFY_SUMMARY = re.compile(r"^zorvane-file: verified (.+): " + N + " files? in " + N + " day folders?, "
                            + N + r" problems?(?:, " + N + r" notes?)? in [0-9.]+ s$", re.M)


def target_path(path):
    """A path as the program under test takes it."""
    if UNDER_WINE and os.path.isabs(path):
        return "Z:" + path.replace("/", "\\")
    return path


def host_path(path):
    """A path the program printed or reported, as this side sees it."""
    if UNDER_WINE and re.match(r"^[zZ]:\\", path):
        return path[2:].replace("\\", "/")
    return path


def command_line(args, program=None):
    return ([RUNNER] if RUNNER else []) + [program or PROGRAM] + args


# What the program prints is text in its code page: the Windows build's is
# 932 under Wine here; POSIX names are bytes, kept as they are.
OUTPUT_ENCODING = {"encoding": "cp932"} if UNDER_WINE else {"encoding": "utf-8", "errors": "surrogateescape"}


def run(args, cwd=None, program=None):
    return subprocess.run(command_line(args, program), cwd=cwd, capture_output=True, timeout=120, **OUTPUT_ENCODING)


def run_as_written(args, cwd=None):
    """run(), but with no line end translated: a carriage return the program
    wrote stays one. The Windows program's own line ends, "\r\n", read "\n"."""
    result = subprocess.run(command_line(args), cwd=cwd, capture_output=True, timeout=120)
    for stream in ("stdout", "stderr"):
        text = getattr(result, stream).decode(**OUTPUT_ENCODING)
        setattr(result, stream, text.replace("\r\n", "\n") if UNDER_WINE else text)
    return result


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


def summary_match(result, pattern=SUMMARY, stream="stdout"):
    match = pattern.search(getattr(result, stream))
    if not match:
        raise AssertionError("no summary line in %r (stderr %r)" % (result.stdout, result.stderr))
    return match


def summary_counts(result, pattern=SUMMARY, stream="stdout"):
    """(seen, filed, held, passed over, failed), and whether it was stopped."""
    match = summary_match(result, pattern, stream)
    counts = [int(n.replace(",", "")) for i, n in enumerate(match.groups()) if i in (1, 2, 3, 4, 6)]
    return tuple(counts), bool(match.group("stopped"))


def tree_snapshot(root):
    """Every folder and file below root with what a write would change: the
    bytes, the size, the modification time and the mode."""
    found = {}
    for folder, folders, names in os.walk(root):
        for name in folders:
            st = os.lstat(os.path.join(folder, name))
            found[os.path.relpath(os.path.join(folder, name), root) + "/"] = (st.st_mode, st.st_mtime_ns)
        for name in names:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            data = read(path) if os.path.isfile(path) else None
            found[os.path.relpath(path, root)] = (st.st_mode, st.st_mtime_ns, st.st_size, data)
    return found


def read_report(path):
    """The report's records, each line parsed on its own."""
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "surrogateescape").split("\n")
    if lines[-1] != "":
        raise AssertionError("the report's last line is not whole: %r" % lines[-1])
    return [json.loads(line) for line in lines[:-1]]


def records_by_source(records):
    """{source path as seen here: record}, one record a source."""
    found = {}
    for record in records:
        path = host_path(record["path"])
        if path in found:
            raise AssertionError("%s reported twice" % path)
        found[path] = record
    return found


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
        program = self.path("bin", os.path.basename(PROGRAM))
        os.makedirs(self.path("bin"))
        shutil.copy2(PROGRAM, program)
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
            (["-n", "--archive", target_path(self.path("missing", "parent", "archive")), src],
             "cannot make archive folder"),
            (["--frob=1", src], "unknown option --frob"),
            (["-x", src], "unknown option -x"),
            (["-nx", src], "unknown option -x"),
            (["--ver", src], "option --ver is ambiguous (--verify, --verbose, --version)"),
            (["--dry-run=yes", src], "option --dry-run takes no value"),
            (["--report"], "option --report needs a file"),
            (["--report", target_path(self.path("src")), src], "cannot write report"),
            (["--verify", src], "--verify checks the archive and takes no PATH"),
            (["--verify", "-n", "--archive", archive], "cannot be combined"),
            (["--verify", "--report", target_path(self.path("r.jsonl"))], "--report is for filing"),
            (["--verify", "--archive", archive], "no archive folder at"),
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

    def test_help_names_every_option_and_the_readme_and_man_page_describe_them(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        options = set(re.findall(r"--[a-z][a-z-]+", result.stdout))
        self.assertEqual(options, {"--archive", "--dry-run", "--report", "--verify", "--quiet", "--verbose", "--window-rules",
                                   "--date-from-name",
                                   "--help", "--version"})
        for short in ("-n, --dry-run", "-q, --quiet", "-v, --verbose", "-h, --help"):
            self.assertIn(short, result.stdout)
        # Where the archive is by default differs between the two builds.
        self.assertIn("beside this program" if UNDER_WINE else "in the current folder", result.stdout)
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        with open(os.path.join(ROOT, "cli", "zorvane-file.1"), encoding="utf-8") as f:
            man = f.read().replace("\\-", "-")
        for option in sorted(options):
            with self.subTest(option=option):
                self.assertTrue(option in readme, "README.md does not describe " + option)
                self.assertTrue(option in man, "the man page does not describe " + option)

    def test_version_is_the_version_records_number(self):
        with open(os.path.join(ROOT, "res", "version.h"), encoding="utf-8") as f:
            numbers = dict(re.findall(r"^#define ZORVANE_VERSION_(MAJOR|MINOR|PATCH|BUILD) (\d+)$", f.read(), re.M))
        version = ".".join(numbers[part] for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))
        result = run(["--version"])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "zorvane-file %s\n" % version, ""))


class OptionFormsTest(TempCase):
    def test_the_usual_gnu_forms_file_alike_and_set_how_much_is_printed(self):
        write(self.path("work", "src", "IMG_1.JPG"), PHOTO_A)
        write(self.path("work", "src", "notes.txt"), b"x")
        write(self.path("work", "-dash", "IMG_2.JPG"), PHOTO_B)
        seen = 2
        cases = [  # arguments after the archive's; per-file lines printed (-1: none, but the hint)
            (["--archive=%s", "src"], -1),
            (["--arch", "%s", "src"], -1),           # an unambiguous abbreviation
            (["src", "--archive", "%s"], -1),        # options among the PATHs
            (["-v", "--archive", "%s", "src"], seen),
            (["--verb", "--archive", "%s", "src"], seen),
            (["-q", "--archive", "%s", "src"], 0),
            (["-qv", "--archive", "%s", "src"], seen),  # bundled; the last one counts
            (["-vq", "--archive", "%s", "src"], 0),
            (["-nv", "--archive", "%s", "src"], seen),
            (["-n", "--archive", "%s", "src"], seen),   # a dry run prints each decision...
            (["-nq", "--archive", "%s", "src"], 0),     # ...unless told to be quiet
            (["--archive", "%s", "--", "-dash"], 0),    # "--" ends the options
            (["--report", "%s.jsonl", "--archive", "%s", "src"], 0),  # the report names the files
        ]
        for number, (template, lines) in enumerate(cases):
            archive = self.path("work", "archive-%d" % number)
            args = [target_path(archive) if a == "%s" else a.replace("%s", target_path(archive)) for a in template]
            with self.subTest(args=args):
                result = run(args, cwd=self.path("work"))
                self.assertEqual(result.returncode, 0, result.stderr)
                out = result.stdout.splitlines()
                if lines < 0:
                    # A file was passed over: how to see which is said below the summary.
                    self.assertEqual(out.pop(), HINT)
                    lines = 0
                else:
                    self.assertNotIn(HINT, result.stdout + result.stderr)
                self.assertEqual(len(out), lines + 1, result.stdout)
                self.assertTrue(out[-1].startswith("zorvane-file: "), out[-1])
                dry = args[0].startswith("-n")  # not "in": a temporary folder's name may hold "-n"
                if dry:
                    self.assertFalse(os.path.exists(archive))
                else:
                    self.assertEqual(len(archive_files(archive)), 1)
                if lines:
                    labels = sorted(line.split(" ", 1)[0] for line in out[:-1])
                    self.assertEqual(labels, sorted(["passed", "would" if dry else "copied"]))


class DryRunTest(TempCase):
    """A dry run decides what the real run then does, and writes nothing."""

    PHOTO_C = exif_jpeg.photo("2013:07:05 09:08:07", b"a third photo of that second" * 100)

    def prefill(self, archive, photos):
        """Files photos (bytes) for real into archive, as an earlier run did."""
        for i, data in enumerate(photos):
            write(self.path("earlier", "IMG_%d.JPG" % i), data)
        result = run(["--archive", target_path(archive), target_path(self.path("earlier"))])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_dry_run_decides_as_the_real_run_does_and_leaves_the_tree_as_it_was(self):
        # Each case: how the archive stands before the run. The sources are
        # the mixed tree: photo A twice, photo B of the same second, a
        # leap-day photo, three files to pass over.
        cases = [
            ("no archive folder yet", lambda archive: None, 0),
            ("the archive holds B and another photo of that second",
             lambda archive: self.prefill(archive, [PHOTO_B, self.PHOTO_C]), 0),
            ("a file stands where the 2013 folder belongs",
             lambda archive: write(os.path.join(archive, "2013"), b"not a folder"), 1),
        ]
        for number, (name, prepare, status) in enumerate(cases):
            with self.subTest(case=name):
                case = self.path("case-%d" % number)
                make_mixed_tree(os.path.join(case, "src"))
                archive = os.path.join(case, "archive")
                prepare(archive)
                reports = tempfile.mkdtemp(prefix="zorvane-report-")
                self.addCleanup(shutil.rmtree, reports, True)
                args = ["--archive", target_path(archive), target_path(os.path.join(case, "src"))]

                before = tree_snapshot(self.dir)
                dry = run(["--dry-run", "--report", target_path(os.path.join(reports, "dry.jsonl"))] + args)
                self.assertEqual(tree_snapshot(self.dir), before, "the dry run changed the tree")
                self.assertEqual(dry.returncode, status, dry.stderr)
                dry_records = read_report(os.path.join(reports, "dry.jsonl"))
                self.assertTrue(all(r.pop("dry_run") is True for r in dry_records))
                # One decision line a file, then the summary.
                self.assertEqual(len(dry.stdout.splitlines()), len(dry_records) + 1, dry.stdout)

                real = run(["--report", target_path(os.path.join(reports, "real.jsonl"))] + args)
                self.assertEqual(real.returncode, status, real.stderr)
                real_records = read_report(os.path.join(reports, "real.jsonl"))
                self.assertNotIn("dry_run", real_records[0])
                # Copies are reported once on disk, in batches, so the order
                # of the lines may differ; what each file met may not.
                # A copy that fails says what the system said; a dry run asks
                # the system nothing of the kind.
                for record in dry_records + real_records:
                    if record["reason"] == "copy-failed":
                        record.pop("detail")
                self.assertEqual(records_by_source(dry_records), records_by_source(real_records))
                self.assertEqual(summary_counts(dry, DRY_SUMMARY), summary_counts(real))
                planned = {host_path(r["archive"]) for r in dry_records if r["outcome"] == "copied"}
                made = {os.path.join(archive, name) for name in archive_files(archive)}
                self.assertLessEqual(planned, made)

    def test_a_photo_planned_earlier_in_the_run_takes_its_number_and_holds_its_copies(self):
        write(self.path("src", "1", "IMG_1.JPG"), PHOTO_A)
        write(self.path("src", "2", "IMG_2.JPG"), PHOTO_B)
        write(self.path("src", "3", "IMG_3.JPG"), PHOTO_A)
        archive = self.path("archive")
        result = run(["-n", "--report", target_path(self.path("dry.jsonl")), "--archive", target_path(archive)]
                     + [target_path(self.path("src", d)) for d in "123"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(archive))
        decided = [(r["outcome"], os.path.basename(host_path(r["archive"])))
                   for r in read_report(self.path("dry.jsonl"))]
        self.assertEqual(decided, [("copied", "20130705-090807-00.jpg"), ("copied", "20130705-090807-01.jpg"),
                                   ("already-held", "20130705-090807-00.jpg")])
        self.assertEqual(summary_counts(result, DRY_SUMMARY), ((3, 2, 1, 0, 0), False))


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


# Names as the lines for people show them: every control character as an
# escape, so that no name can move the cursor, clear the terminal or forge
# a line; readable names as they are. Each a path below the source folder,
# its bytes, how it is shown, and whether the Windows program under Wine
# meets it by that name (Wine lists a control character as it is, though no
# Windows call opens such a name; a '\' separates, a C1 control has no
# place in code page 932, and a folder so named is not entered).
SHOWN_NAMES = [
    (b"IMG\x1b[2J\x1b[31m.JPG", "IMG\\x1b[2J\\x1b[31m.JPG", True),
    (b"a.jpg\rcopied       b.jpg", "a.jpg\\rcopied       b.jpg", True),
    (b"x\nzorvane-file: 9 seen, 9 filed.jpg", "x\\nzorvane-file: 9 seen, 9 filed.jpg", True),
    (b"tab\t bell\x07 del\x7f.jpg", "tab\\t bell\\x07 del\\x7f.jpg", True),
    (b"csi\xc2\x9b2J.jpg", "csi\\xc2\\x9b2J.jpg", False),  # a C1 control, in UTF-8
    (b"back\\x1b.jpg", "back\\\\x1b.jpg", False),  # no ESC: a backslash and "x1b"
    (b"card\x1b]0;title\x07/IMG_1.JPG", "card\\x1b]0;title\\x07/IMG_1.JPG", False),
    ("写真/表 ソ.jpg".encode("utf-8"), "写真/表 ソ.jpg", True),  # 表 and ソ end in the byte of '\' in code page 932
]

# What no line for people may hold: control characters but the line end,
# and (POSIX) bytes that are not UTF-8, which the output's decoding turns
# into lone surrogates.
RAW_CONTROL = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\udc80-\udcff]")


class ShownNameTest(TempCase):
    def make_names(self):
        """The table's paths that this side meets by their names, each a photo
        of its own: [(the path's bytes, the path as the program shows it)]."""
        made = []
        for number, (name, shown, under_wine) in enumerate(SHOWN_NAMES):
            if UNDER_WINE and not under_wine:
                continue
            path = os.path.join(os.fsencode(self.path("src")), name)
            write(path, exif_jpeg.photo("2013:07:05 09:08:07", b"photo %d" % number))
            made.append((path, target_path(self.path("src")) + ("\\" if UNDER_WINE else "/") +
                         (shown.replace("/", "\\") if UNDER_WINE else shown)))
        return made

    def assert_shown_plainly(self, result):
        for stream in ("stdout", "stderr"):
            text = getattr(result, stream)
            self.assertIsNone(RAW_CONTROL.search(text), "%s holds a raw control character: %r" % (stream, text))

    def lines_on(self, lines, shown, labels):
        """The lines that begin with one of labels and then the path shown
        (under Wine the walk may lower the drive letter)."""
        path = re.escape(shown)
        if UNDER_WINE:
            path = "[" + path[0].lower() + path[0] + "]" + path[1:]
        return [line for line in lines if re.match("^(%s) +%s(: | -> )" % ("|".join(labels), path), line)]

    def test_every_line_shows_control_characters_escaped_and_the_report_keeps_names_exact(self):
        made = self.make_names()
        report = self.path("report.jsonl")
        archive = target_path(self.path("archive"))
        result = run_as_written(["-v", "--report", target_path(report), "--archive", archive,
                                 target_path(self.path("src"))])
        # Under Wine a name with control characters is listed, and may not be opened.
        self.assertIn(result.returncode, (0, 1) if UNDER_WINE else (0,), result.stderr)
        self.assert_shown_plainly(result)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(made) + 1, result.stdout)  # one a photo, and the summary
        for _, shown in made:
            self.assertEqual(len(self.lines_on(lines, shown, ["copied", "failed"])), 1, shown)
        records = read_report(report)
        self.assertEqual(sorted(os.fsencode(host_path(r["path"])) for r in records), sorted(p for p, _ in made))
        if not UNDER_WINE:
            self.assertEqual({r["outcome"] for r in records}, {"copied"})

        # Photos that fail are told on standard error, and the hint follows the summary.
        write(self.path("broken", "2013"), b"a file where the year folder belongs")
        failed = run_as_written(["--archive", target_path(self.path("broken")), target_path(self.path("src"))])
        self.assertEqual(failed.returncode, 1, failed.stderr)
        self.assert_shown_plainly(failed)
        errors = failed.stderr.splitlines()
        self.assertEqual(len(errors), len(made), failed.stderr)
        for _, shown in made:
            self.assertEqual(len(self.lines_on(errors, shown, ["zorvane-file: could not file"])), 1, shown)
        self.assertEqual(failed.stdout.splitlines()[-1], HINT)

    def test_messages_show_the_paths_and_options_they_name_escaped(self):
        missing = target_path(self.path("gone\x1b[2J\n.jpg"))
        shown_missing = missing.replace("\x1b", "\\x1b").replace("\n", "\\n")
        cases = [  # arguments, the one line on standard error
            ([missing], "zorvane-file: no such file or folder: " + shown_missing),
            (["--\x1b[2J", missing], "zorvane-file: unknown option --\\x1b[2J (see zorvane-file --help)"),
        ]
        for args, line in cases:
            with self.subTest(args=args):
                result = run_as_written(["--archive", target_path(self.path("archive"))] + args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assert_shown_plainly(result)
                self.assertEqual(result.stderr.splitlines(), [line])

    def test_the_archive_check_shows_its_findings_and_its_root_escaped(self):
        if UNDER_WINE:
            self.skipTest("no Windows name holds a control character")
        archive = self.path("archive\x1b[2J")
        write(self.path("src", "IMG_1.JPG"), PHOTO_A)
        self.assertEqual(run(["--archive", archive, self.path("src")]).returncode, 0)
        write(os.path.join(archive, "2013", "07", "05", "x\rok.jpg"), b"stray")
        result = run_as_written(["--verify", "--archive", archive])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assert_shown_plainly(result)
        shown = self.path("archive\\x1b[2J")
        self.assertEqual(result.stdout.splitlines()[0], shown + "/2013/07/05/x\\rok.jpg: stray file")
        self.assertEqual(VERIFY_SUMMARY.search(result.stdout).group(1), shown)


class ProgressTest(TempCase):
    """The progress line on a real terminal: tmux, 50 columns wide. While
    the run goes, the screen holds one line, never a wrapped or partial one;
    at the end the summary stands alone."""

    COLUMNS = 50
    COUNT = 3000

    def watch(self, args, stdout_to=None):
        """The pane's non-empty lines, captured every few hundredths of a
        second until the program's summary shows. self.history is then
        everything the pane showed, wrapped lines joined. STDOUT_TO, if
        given, is a file that takes the program's standard output."""
        if not shutil.which("tmux"):
            self.skipTest("needs tmux")
        session = "zorvane-progress-%d-%d" % (os.getpid(), len(os.listdir(self.dir)))
        done = self.path(session + ".done")
        command = " ".join("'%s'" % a.replace("'", "'\\''") for a in command_line(args))
        if stdout_to:
            command += " > '%s'" % stdout_to
        subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", str(self.COLUMNS), "-y", "20",
                        "%s; touch '%s'; sleep 600" % (command, done)], check=True, cwd=self.dir)
        self.addCleanup(subprocess.run, ["tmux", "kill-session", "-t", session], capture_output=True)
        screens = []
        deadline = time.monotonic() + 300
        settled_since = None
        while time.monotonic() < deadline:
            finished = os.path.exists(done)
            pane = subprocess.run(["tmux", "capture-pane", "-p", "-t", session], capture_output=True,
                                  check=True, encoding="utf-8", errors="replace").stdout
            screen = [line for line in pane.splitlines() if line.strip()]
            # Wine's console host may still be writing the program's last
            # lines to the terminal after the program has ended: the end is
            # the screen once it has stood unchanged for a second.
            if not finished:
                settled_since = None
            elif settled_since is None or screen != screens[-1]:
                settled_since = time.monotonic()
            screens.append(screen)
            if finished and time.monotonic() - settled_since >= 1.0:
                self.history = subprocess.run(["tmux", "capture-pane", "-p", "-J", "-S", "-", "-t", session],
                                              capture_output=True, check=True, encoding="utf-8",
                                              errors="replace").stdout
                return screens
            time.sleep(0.03)
        raise AssertionError("the run did not end")

    def check(self, screens):
        # Wine's console may leave a blank in the first column.
        screens = [[line.strip() for line in screen] for screen in screens]
        running = [screen for screen in screens if screen and not screen[0].startswith("zorvane-file: ")]
        progress = [screen[0] for screen in running if "%" in screen[0]]
        self.assertTrue(progress, "no progress line seen in %r" % screens[:5])
        for screen in running:
            self.assertEqual(len(screen), 1, "more than one line while running: %r" % screen)
        # Wine's console redraws a changed line in parts, which a capture may
        # catch half done; the whole line shows in the others.
        whole = [line for line in progress if re.match(r"^[0-9,]+(?: of |/)[0-9,]+(?: files?)?, .*\d+%", line)]
        self.assertTrue(whole if UNDER_WINE else whole == progress, progress)
        self.assertTrue(screens[-1][0].startswith("zorvane-file: "), screens[-1])

    def test_filing_and_verify_show_one_line_that_fits_a_narrow_terminal(self):
        for i in range(self.COUNT):
            write(self.path("src", "%02d" % (i // 100), "IMG_%04d.JPG" % i),
                  exif_jpeg.photo("2014:%02d:%02d 09:%02d:%02d" % (i % 12 + 1, i % 28 + 1, i % 60, i // 60 % 60),
                                  b"%d" % i * 200))
        archive = target_path(self.path("archive"))
        self.check(self.watch(["--archive", archive, target_path(self.path("src"))]))
        self.assertEqual(count_files(self.path("archive")), self.COUNT)
        # The summaries' numbers are written as the progress line's, "3,000"
        # (Wine's console may break a line anywhere: blanks are left out).
        self.assertIn("3,000seen,3,000filed,", re.sub(r"\s", "", self.history))
        self.check(self.watch(["--verify", "--archive", archive]))
        self.assertIn("3,000filesin", re.sub(r"\s", "", self.history))
        quiet = self.watch(["-q", "--verify", "--archive", archive])
        self.assertEqual([screen for screen in quiet if screen and "%" in screen[0]], [])

    def test_report_on_the_terminal_keeps_its_lines_apart_from_the_progress_line(self):
        # The records and the progress line share the terminal: each record
        # stands on its own line, none written after a progress line's text.
        # Wine's console breaks a long line where tmux would wrap it: the
        # records are read from the text joined, each ending at its brace.
        for i in range(100):
            write(self.path("src", "IMG_%04d.JPG" % i), exif_jpeg.photo("2014:05:06 07:%02d:%02d" % (i // 60, i % 60)))
        self.watch(["--report", "-", "--archive", target_path(self.path("archive")), target_path(self.path("src"))])
        lines = [line.strip() for line in self.history.splitlines() if line.strip()]
        text = "".join(lines)
        text = text[:text.index("zorvane-file: ")]  # the summary follows the records
        records = [part + "}" for part in text.split("}")]
        self.assertEqual(records.pop(), "}", text[-200:])
        self.assertEqual(len(records), 100, lines[:3])
        for record in records:
            self.assertTrue(record.startswith('{"path":'), record)
            self.assertEqual(json.loads(record)["outcome"], "copied", record)

    def test_report_in_a_file_leaves_the_progress_line_standing(self):
        # Standard output is a file: the progress line is not cleared for
        # each record, but stands between its redraws.
        for i in range(self.COUNT):
            write(self.path("src", "%02d" % (i // 100), "IMG_%04d.JPG" % i),
                  exif_jpeg.photo("2014:%02d:%02d 09:%02d:%02d" % (i % 12 + 1, i % 28 + 1, i % 60, i // 60 % 60)))
        screens = self.watch(["--report", "-", "--archive", target_path(self.path("archive")),
                              target_path(self.path("src"))], stdout_to=self.path("records.jsonl"))
        self.check(screens)
        shown = ["%" in screen[0] if screen else False for screen in screens]
        end = next(i for i, screen in enumerate(screens) if screen and screen[0].strip().startswith("zorvane-file: "))
        during = shown[shown.index(True):end]
        self.assertGreater(sum(during), len(during) // 2, "the progress line blank most of the time: %r" % during)
        self.assertEqual(len(read_report(self.path("records.jsonl"))), self.COUNT)


class VerifyTest(TempCase):
    """Each case damages an archive that the program itself filed, in one
    way, and the check must name exactly the damaged entries."""

    PHOTO_OTHER_DAY = exif_jpeg.photo("2013:07:06 10:00:00", b"taken the next day" * 100)

    def filed_archive(self, archive):
        write(self.path("src", "IMG_1.JPG"), PHOTO_A)
        write(self.path("src", "IMG_2.JPG"), PHOTO_B)
        write(self.path("src", "IMG_3.JPG"), PHOTO_LEAP)
        write(self.path("src", "IMG_4.JPG"), self.PHOTO_OTHER_DAY)
        result = run(["--archive", target_path(archive), target_path(self.path("src"))])
        self.assertEqual(result.returncode, 0, result.stderr)

    def verify(self, archive, *options):
        before = tree_snapshot(archive)
        result = run(["--verify", "--archive", target_path(archive)] + list(options))
        self.assertEqual(tree_snapshot(archive), before, "the check changed the archive")
        return result

    def test_a_sound_archive_passes(self):
        archive = self.path("archive")
        self.filed_archive(archive)
        result = self.verify(archive, "-v")
        self.assertEqual(result.returncode, 0, result.stdout)
        match = VERIFY_SUMMARY.search(result.stdout)
        self.assertEqual(host_path(match.group(1)), archive)
        self.assertEqual(match.groups()[1:], ("4", "3", "0", None))
        self.assertEqual(len([l for l in result.stdout.splitlines() if l.endswith(": ok")]), 4)

    def test_what_systems_leave_in_folders_is_named_as_a_note_and_is_no_problem(self):
        archive = self.path("archive")
        self.filed_archive(archive)
        litter = ["Thumbs.db", "desktop.ini", ".DS_Store", "2013/07/05/Thumbs.db", "2013/DESKTOP.INI"]
        for name in litter:
            write(os.path.join(archive, name), b"x")
        os.mkdir(os.path.join(archive, "lost+found"))
        for options in ([], ["-q"]):
            with self.subTest(options=options):
                result = self.verify(archive, *options)
                self.assertEqual(result.returncode, 0, result.stdout)
                match = VERIFY_SUMMARY.search(result.stdout)
                self.assertEqual(match.groups()[1:], ("4", "3", "0", "6"))
                notes = [host_path(line).split(": ")[:2] for line in result.stdout.splitlines()[:-1]]
                expected = [] if options else sorted(
                    [os.path.join(archive, *name.split("/")), "note"] for name in litter + ["lost+found"])
                self.assertEqual(sorted(notes), expected)

    def test_each_kind_of_damage_is_found_and_named(self):
        day = "2013/07/05/"
        first = day + "20130705-090807-00.jpg"

        def cut_short(a):
            data = read(os.path.join(a, first))
            write(os.path.join(a, first), data[:len(data) // 2])

        def cut_inside_the_header(a):
            write(os.path.join(a, first), read(os.path.join(a, first))[:40])

        def other_date(a):
            os.remove(os.path.join(a, first))
            write(os.path.join(a, first), exif_jpeg.photo("2013:07:05 09:08:08", b"one second later"))

        def copy_as(name):
            return lambda a: shutil.copyfile(os.path.join(a, first), os.path.join(a, name))

        def put(name, data):
            return lambda a: write(os.path.join(a, name), data)

        cases = [  # damage, [(entry below the archive, problem text)]
            (cut_short, [(first, "cut short")]),
            (cut_inside_the_header, [(first, "cut short"), (first, "no EXIF capture date")]),
            (other_date, [(first, "name's date differs from its EXIF date")]),
            (copy_as(day + "20130705-090807-02.jpg"), [(day + "20130705-090807-02.jpg", "duplicate")]),
            (put(day + "20130705-090807-02.jpg", b""), [(day + "20130705-090807-02.jpg", "empty file")]),
            (put(day + ".zorvane-1234-0.tmp", PHOTO_A), [(day + ".zorvane-1234-0.tmp", "temporary file left behind")]),
            (put(day + "IMG_0001.JPG", PHOTO_A), [(day + "IMG_0001.JPG", "stray file")]),
            (put(day + "20130705-090807-2.jpg", PHOTO_A), [(day + "20130705-090807-2.jpg", "stray file")]),
            (put(day + "20130705-090807-02.JPG", PHOTO_A), [(day + "20130705-090807-02.JPG", "stray file")]),
            (put(day + "20130705-090807-000.jpg", PHOTO_A), [(day + "20130705-090807-000.jpg", "stray file")]),
            (put("notes.txt", b"x"), [("notes.txt", "stray file")]),
            (put("2013/lost+found/x", b"x"), [("2013/lost+found", "stray folder")]),  # only the root's is the system's
            (put("misc/a.jpg", PHOTO_A), [("misc", "stray folder")]),
            (put(day + "sub/a.jpg", PHOTO_A), [(day + "sub", "stray folder")]),
            (put("2013/13/01/20131301-000000-00.jpg", PHOTO_A), [("2013/13", "stray folder")]),
            (put("2013/07/06/20130705-090807-05.jpg", exif_jpeg.photo("2013:07:05 09:08:07", b"q")),
             [("2013/07/06/20130705-090807-05.jpg", "in the wrong date folder")]),
            (put(day + "20130705-090807-07.jpg", exif_jpeg.jpeg(exif_jpeg.jfif_app0(), b"no exif")[:-2]),
             [(day + "20130705-090807-07.jpg", "cut short"), (day + "20130705-090807-07.jpg", "no EXIF capture date")]),
            (put(day + "20130705-090807-08.jpg", b"\xff\xd8\xff\xd8 not a jpeg"),
             [(day + "20130705-090807-08.jpg", "not a whole JPEG"),
              (day + "20130705-090807-08.jpg", "no EXIF capture date")]),
        ]
        if not UNDER_WINE:
            fifo = day + "20130705-090807-03.jpg"
            cases.append((lambda a: os.mkfifo(os.path.join(a, fifo)), [(fifo, "stray file")]))
        for number, (damage, expected) in enumerate(cases):
            archive = self.path("archive-%d" % number)
            self.filed_archive(archive)
            damage(archive)
            with self.subTest(expected=expected):
                result = self.verify(archive)
                self.assertEqual(result.returncode, 1, result.stdout)
                found = []
                for line in result.stdout.splitlines()[:-1]:
                    path, problem = re.match(r"^(.*?): ([^:]+)(?:: .*)?$", host_path(line)).groups()
                    found.append((os.path.relpath(path, archive).replace(os.sep, "/"), problem))
                self.assertEqual(found, expected)
                self.assertEqual(VERIFY_SUMMARY.search(result.stdout).group(4), str(len(expected)))
                quiet = self.verify(archive, "-q")
                self.assertEqual((quiet.returncode, len(quiet.stdout.splitlines())), (1, 1))


MEDIA_FIXTURES = os.environ.get("ZORVANE_MEDIA_FIXTURES", "")


def media_fixture(name):
    """The bytes of a real photo or video that tests/media's build made."""
    if not MEDIA_FIXTURES:
        raise AssertionError("ZORVANE_MEDIA_FIXTURES is not set (CTest sets it)")
    return read(os.path.join(MEDIA_FIXTURES, name))


def without_png_chunk(png, kind):
    """PNG with every chunk of KIND left out; the rest keep their CRCs."""
    kept, at = png[:8], 8
    while at + 12 <= len(png):
        length = int.from_bytes(png[at:at + 4], "big")
        if png[at + 4:at + 8] != kind:
            kept += png[at:at + 12 + length]
        at += 12 + length
    return kept


def top_level_box(data, kind):
    """The offset of the first top-level ISO box of KIND."""
    at = 0
    while at + 8 <= len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] == kind:
            return at
        at += size
    raise AssertionError("no %r box" % kind)


def box_past_the_end(data):
    """The file's last top-level box made to claim 4 KiB more than is there."""
    at = 0
    while True:
        size = int.from_bytes(data[at:at + 4], "big")
        if at + size >= len(data):
            return data[:at] + (size + 4096).to_bytes(4, "big") + data[at + 4:]
        at += size


# The real files' capture dates: the photos' EXIF date, the QuickTime key's
# own wall-clock time, and the movie header's UTC time 2020-08-27 21:16:12.
PHOTO_DAY, PHOTO_SECOND = "2021/03/04/", "20210304-050607"
VIDEO_DAY, VIDEO_SECOND = "2020/08/27/", "20200827-211612"
APPLE_SECOND = "20200827-231612"
MEDIA = [  # fixture, the name it is filed under below the archive, the kind's malformed words
    ("photo.jpg", PHOTO_DAY + PHOTO_SECOND + "-00.jpg", "JPEG"),
    ("digitized.jpg", PHOTO_DAY + "20210304-050608-00.jpg", "JPEG"),
    ("photo.heic", PHOTO_DAY + PHOTO_SECOND + "-00.heic", "HEIF file"),
    ("photo.png", PHOTO_DAY + PHOTO_SECOND + "-00.png", "PNG"),
    ("photo-ii.tif", PHOTO_DAY + PHOTO_SECOND + "-00.tif", "TIFF or RAW file"),
    ("photo-mm.tif", PHOTO_DAY + PHOTO_SECOND + "-01.tif", "TIFF or RAW file"),
    ("photo-ii.tif", PHOTO_DAY + PHOTO_SECOND + "-00.dng", "TIFF or RAW file"),
    ("clip.mp4", VIDEO_DAY + VIDEO_SECOND + "-00.mp4", "video"),
    ("clip-faststart.mp4", VIDEO_DAY + VIDEO_SECOND + "-01.mp4", "video"),
    ("clip.mov", VIDEO_DAY + VIDEO_SECOND + "-00.mov", "video"),
    ("clip-apple.mov", VIDEO_DAY + APPLE_SECOND + "-00.mov", "video"),
]


class MediaVerifyTest(TempCase):
    """The archive check over real photos and videos of every kind, filed
    under their names by hand: a sound archive is clean, and each damage is
    named on the damaged file alone."""

    def media_archive(self, archive):
        for fixture, name, _ in MEDIA:
            write(os.path.join(archive, *name.split("/")), media_fixture(fixture))

    def findings(self, archive, expected_status):
        before = tree_snapshot(archive)
        result = run(["--verify", "--archive", target_path(archive)])
        self.assertEqual(tree_snapshot(archive), before, "the check changed the archive")
        self.assertEqual(result.returncode, expected_status, result.stdout)
        found = []
        for line in result.stdout.splitlines()[:-1]:
            path, problem = re.match(r"^(.*?): ([^:]+)(?:: .*)?$", host_path(line)).groups()
            found.append((os.path.relpath(path, archive).replace(os.sep, "/"), problem))
        return found, VERIFY_SUMMARY.search(result.stdout)

    def test_real_files_of_every_kind_under_their_names_are_clean(self):
        archive = self.path("archive")
        self.media_archive(archive)
        found, summary = self.findings(archive, 0)
        self.assertEqual(found, [])
        # The same bytes of one second under two extensions are no copies.
        self.assertEqual(summary.groups()[1:], (str(len(MEDIA)), "2", "0", None))

    def test_each_damage_of_each_kind_is_found_on_that_file(self):
        cases = []  # what, the damage, [(entry, problem)]
        for fixture, name, whole_words in MEDIA:
            day, base = name.rsplit("/", 1)[0] + "/", name.rsplit("/", 1)[1]
            second, extension = base[:15], base[18:]
            data = media_fixture(fixture)
            date_words = "capture date" if whole_words == "video" else "EXIF date"
            later = day + second[:-1] + str(int(second[-1]) + 1) + "-09" + extension

            def moved(to, data=data, name=name):
                def damage(a):
                    os.remove(os.path.join(a, name))
                    write(os.path.join(a, to), data)
                return damage

            def replaced(new, name=name):
                return lambda a: write(os.path.join(a, name), new)

            cases += [
                (fixture + " under a wrong date", moved(later), [(later, "name's date differs from its " + date_words)]),
                (fixture + " cut short", replaced(data[:len(data) * 2 // 3]), [(name, "cut short")]),
                (fixture + " under a stray extension", moved(name[:-len(extension)] + ".jpeg"),
                 [(name[:-len(extension)] + ".jpeg", "stray file")]),
                (fixture + " under an upper-case extension", moved(name.upper()),
                 [(name.upper(), "stray file")]),
                (fixture + " copied within its second", lambda a, name=name, day=day, second=second, ext=extension:
                 shutil.copyfile(os.path.join(a, name), os.path.join(a, day + second + "-07" + ext)),
                 [(day + second + "-07" + extension, "duplicate")]),
            ]
            if whole_words in ("HEIF file", "video"):
                cases.append((fixture + " with a box past the end", replaced(box_past_the_end(data)),
                              [(name, "cut short")]))
        for number, (what, damage, expected) in enumerate(cases):
            with self.subTest(what):
                archive = self.path("archive-%d" % number)
                self.media_archive(archive)
                damage(archive)
                found, summary = self.findings(archive, 1)
                # A damaged file may also have lost its date: that is named too,
                # on the same file.
                self.assertEqual(found[:len(expected)], expected)
                for entry, problem in found[len(expected):]:
                    self.assertEqual(entry, expected[0][0])
                    self.assertNotEqual(problem, "note")
                self.assertEqual(summary.group(4), str(len(found)))

    def test_a_video_named_in_any_zone_is_right_and_off_a_quarter_hour_is_not(self):
        cases = [  # the name's time for the movie header's UTC 2020-08-27 21:16:12, whether right
            ("2020/08/28/20200828-061612", True),   # +09:00
            ("2020/08/27/20200827-161612", True),   # -05:00
            ("2020/08/28/20200828-030112", True),   # +05:45
            ("2020/08/28/20200828-111612", True),   # +14:00
            ("2020/08/27/20200827-091612", True),   # -12:00
            ("2020/08/27/20200827-212312", False),  # 7 minutes off
            ("2020/08/28/20200828-113112", False),  # +14:15
            ("2020/08/27/20200827-090112", False),  # -12:15
            ("2020/08/27/20200827-211613", False),  # a second off
        ]
        for fixture in ("clip.mp4", "clip-faststart.mp4", "clip.mov"):
            for named, right in cases:
                with self.subTest(fixture=fixture, named=named):
                    archive = self.path("archive-%s-%s" % (fixture, named.replace("/", "-")))
                    name = named + "-00." + fixture.rsplit(".", 1)[1]
                    write(os.path.join(archive, *name.split("/")), media_fixture(fixture))
                    found, _ = self.findings(archive, 0 if right else 1)
                    self.assertEqual(found, [] if right else [(name, "name's date differs from its capture date")])

    def test_a_whole_file_with_no_date_inside_is_a_note_and_a_damaged_one_a_problem(self):
        png = without_png_chunk(media_fixture("photo.png"), b"eXIf")
        plain = media_fixture("plain.jpg")
        cases = [  # what, bytes, name, [problems or notes]
            ("a whole PNG with no eXIf", png, "2022/01/02/20220102-030405-00.png", ["note"]),
            ("a whole JPEG with no EXIF", plain, "2022/01/02/20220102-030405-00.jpg", ["note"]),
            ("a cut PNG with no eXIf", png[:len(png) // 2], "2022/01/02/20220102-030405-00.png",
             ["cut short", "no EXIF capture date"]),
            ("a cut JPEG with no EXIF", plain[:len(plain) // 2], "2022/01/02/20220102-030405-00.jpg",
             ["cut short", "no EXIF capture date"]),
        ]
        for what, data, name, expected in cases:
            with self.subTest(what):
                archive = self.path(what)
                write(os.path.join(archive, *name.split("/")), data)
                found, summary = self.findings(archive, 0 if expected == ["note"] else 1)
                self.assertEqual(found, [(name, problem) for problem in expected])
                self.assertEqual(summary.group(5), "1" if expected == ["note"] else None)


def held_once(test, archive, sources):
    """Asserts that the archive holds each of SOURCES' bytes under exactly one
    name and nothing else: no second copy, no temporary one."""
    filed = archive_files(archive)
    names_by_bytes = {}
    for name, data in filed.items():
        names_by_bytes.setdefault(data, []).append(name)
    for path in sources:
        with test.subTest(source=path):
            test.assertEqual(len(names_by_bytes.pop(read(path), [])), 1, "held once")
    test.assertEqual(names_by_bytes, {}, "nothing else is in the archive")


def write_card(folder, rolls, photos_per_roll, burst=3, size=16 * 1024):
    """ROLLS folders of photos below FOLDER, each roll in seconds of its own,
    every BURST photos of a roll in one second; the paths, in name order."""
    paths = []
    for roll in range(rolls):
        for i in range(photos_per_roll):
            second = roll * photos_per_roll + i // burst
            date19 = "2018:05:%02d 12:%02d:%02d" % (1 + second // 3600, second // 60 % 60, second % 60)
            path = os.path.join(folder, "roll%d" % roll, "IMG_%05d.JPG" % (roll * photos_per_roll + i))
            write(path, exif_jpeg.photo(date19, os.urandom(size)))
            paths.append(path)
    return paths


def limit_open_files(count):
    """A preexec_fn: the child may hold COUNT files open, soft and hard, as
    after `ulimit -n COUNT`, so it can't raise the limit itself."""
    import resource

    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (count, count))
    return limit


class LongPathTest(TempCase):
    """Nothing is passed over for the length of its path: natively every
    photo is filed; the Windows build's ANSI calls take fewer than MAX_PATH
    characters, and what lies beyond fails with its reason."""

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
                if not UNDER_WINE:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual((filed, failed), (len(sources), 0))
                    held_once(self, archive, sources)
                    continue
                # Every photo is filed, or it or a folder above it failed for
                # the length of its path: counted, named, and the run exits 1.
                too_long = [host_path(r["path"]) for r in records if r["outcome"] == "failed"]
                self.assertEqual({r["reason"] for r in records if r["outcome"] == "failed"}, {"path-too-long"})
                self.assertGreater(failed, 0)
                self.assertEqual(failed, len(too_long))
                self.assertEqual(result.returncode, 1)
                self.assertIn("path too long", result.stderr)
                in_archive = set(archive_files(archive).values())
                for path in sources:
                    self.assertTrue(read(path) in in_archive or any(path == t or path.startswith(t + os.sep)
                                                                    for t in too_long), path)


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
            ("a png.jpg", fixture("photo.png"), "named .jpg but PNG image"),
            ("notes.JPG", b"holiday notes\n", "named .JPG but text"),
            ("a jpeg.png", fixture("photo.jpg"), "named .png but JPEG with JFIF first, EXIF after it"),
            ("a tiff.heic", fixture("photo-ii.tif"), "named .heic but TIFF or raw image"),
            ("notes.mp4", b"not a video at all", "named .mp4 but text"),
            # Of its name's kind: the reader says what it missed.
            ("plain.jpg", fixture("plain.jpg"), "jpeg: no EXIF segment"),
            ("cut.heic", fixture("photo.heic")[:200], "heif damaged: "),
        ]
        for name, data, _ in cases:
            write(self.path("src", name), data)
        decided = self.file()
        for name, _, detail in cases:
            with self.subTest(name=name):
                self.assertEqual(decided[name][:2], ("passed-over", "no-date"))
                self.assertTrue(decided[name][5].startswith(detail), decided[name][5])

    def test_window_rules_decide_as_the_window_does(self):
        make_media_corpus(self.path("src"), MEDIA_FIXTURES)
        decided = self.file("--window-rules")
        self.assertEqual({name: d[:3] for name, d in decided.items()}, WINDOW_DECISIONS)
        # Neither a kind nor a date source is said under the window's rules.
        self.assertEqual({(d[3], d[4]) for d in decided.values()}, {(None, None)})

    @unittest.skipIf(UNDER_WINE, "the reader's zones under Windows are media_tests' (video_zone_test)")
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

    def test_date_from_name_takes_a_full_date_and_time_and_never_a_date_alone(self):
        plain = read(os.path.join(MEDIA_FIXTURES, "plain.jpg"))
        cases = [  # name, archive name or None
            ("IMG_20200827_231612.jpg", "2020/08/27/20200827-231612-00.jpg"),
            ("PXL_20231224_101010123.jpg", "2023/12/24/20231224-101010-00.jpg"),
            ("2020-08-27 23.16.13.jpg", "2020/08/27/20200827-231613-00.jpg"),
            ("Screenshot_20190101-080910.png", "2019/01/01/20190101-080910-00.png"),
            ("IMG-20191006-WA0002.jpg", None),
            ("holiday.jpg", None),
        ]
        for name, _ in cases:
            write(self.path("src", name), plain + name.encode())  # bytes of its own: none held already
        decided = self.file("--date-from-name")
        for name, archived in cases:
            with self.subTest(name=name):
                if archived:
                    self.assertEqual(decided[name][:5], ("copied", None, archived, decided[name][3], "name"))
                else:
                    self.assertEqual(decided[name][:3], ("passed-over", "no-date", None))
        self.assertIn("no time", decided["IMG-20191006-WA0002.jpg"][5])
        # Without the option, a name's date is never taken.
        shutil.rmtree(self.path("archive"))
        self.assertEqual({d[0] for d in self.file().values()}, {"passed-over"})


if __name__ == "__main__":
    path_argument_main.run(__doc__, lambda path: globals().update(PROGRAM=path))

"""What the tests of zorvane-file share: running the program (natively, or
the Windows build through ZORVANE_CLI_RUNNER, with paths handed over in
Windows form), its summary lines and report, trees of photos to file, and
the main of each test module, whose first argument names the program.
tests/cli's modules and the fault tests import it by name
(tools/python.sh puts tests/support on the path).
"""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import exif_jpeg
from media_corpus import PHOTO_A, PHOTO_B, PHOTO_LEAP
import path_argument_main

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


# What the program prints is UTF-8: the Windows build's names are Unicode,
# written as UTF-8 to a pipe; POSIX names are bytes, kept as they are.
OUTPUT_ENCODING = {"encoding": "utf-8", "errors": "surrogateescape"}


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


def is_sum_file(name):
    """True for a day folder's manifest of sums or one of its journals, which
    the filing writes beside the photos."""
    return name == "manifest-sha256.txt" or (name.startswith(".zorvane-sums-") and name.endswith(".sha256"))


def is_clock_record_file(name):
    """True for the record of the clock corrections names were made with, or
    one of its journals (in a day folder or at the archive's root)."""
    return name == ".zorvane-corrections.txt" or (name.startswith(".zorvane-clock-") and name.endswith(".txt"))


def archive_files(root):
    """{path below root, with '/': bytes} for every file in the archive but
    its sums (is_sum_file) and clock records (is_clock_record_file)."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            if is_sum_file(name) or is_clock_record_file(name):
                continue
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root).replace(os.sep, "/")] = read(path)
    return found


def count_files(root):
    return sum(len([n for n in names if not is_sum_file(n)]) for _, _, names in os.walk(root))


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


MEDIA_FIXTURES = os.environ.get("ZORVANE_MEDIA_FIXTURES", "")


def media_fixture(name):
    """The bytes of a real photo or video that tests/media's build made."""
    if not MEDIA_FIXTURES:
        raise AssertionError("ZORVANE_MEDIA_FIXTURES is not set (CTest sets it)")
    return read(os.path.join(MEDIA_FIXTURES, name))


def wipe_listed(result, card):
    """The files a --safe-to-wipe run's output lists as not held, relative
    to CARD: every line but the summary's names one."""
    names = set()
    for line in result.stdout.splitlines():
        if line.startswith("zorvane-file:"):
            continue
        path = re.match(r"^[a-z]+ [a-z]+ +(\S.*?)(?: -> |: )", line).group(1)
        names.add(os.path.relpath(host_path(path), card).replace(os.sep, "/"))
    return names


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


def main(doc):
    """The main of a test module: its first argument is the program to run,
    the rest unittest's; with none, prints doc and exits."""
    path_argument_main.run(doc, lambda path: globals().update(PROGRAM=path))

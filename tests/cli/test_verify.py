"""zorvane-file --verify: an archive the program filed, damaged in one way at
a time, and real photos and videos of every kind under their names: each
damage is named on the damaged entry alone.

Usage: test_verify.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import collections
import os
import re
import shutil
import subprocess

import cli_support
from cli_support import (UNDER_WINE, VERIFY_SUMMARY, target_path, host_path, run, write, read, tree_snapshot, TempCase, is_sum_file,
                         archive_files, command_line, OUTPUT_ENCODING,
                         media_fixture)
import exif_jpeg
from media_corpus import PHOTO_A, PHOTO_B, PHOTO_LEAP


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
            # A name reserved by a copy that was stopped before it was renamed over it.
            (put(day + "20130705-090807-02.jpg", b".zorvane-nas-1234-1700000000-5.tmp\n"),
             [(day + "20130705-090807-02.jpg", "temporary file left behind")]),
            (put(day + "20130705-090807-02.jpg", b"\0" * 37), [(day + "20130705-090807-02.jpg", "temporary file left behind")]),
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
            # Without its sums, as the window program files, the structure
            # alone names each damage.
            unseal(archive)
            damage(archive)
            with self.subTest(expected=expected):
                result = self.verify(archive)
                self.assertEqual(result.returncode, 1, result.stdout)
                found = []
                for line in result.stdout.splitlines()[:-1]:
                    path, problem = re.match(r"^(.*?): ([^:]+)(?:: .*)?$", host_path(line)).groups()
                    found.append((os.path.relpath(path, archive).replace(os.sep, "/"), problem))
                self.assertEqual(found, expected + [(".", "unsealed")])
                self.assertEqual(VERIFY_SUMMARY.search(result.stdout).group(4), str(len(expected)))
                quiet = self.verify(archive, "-q")
                self.assertEqual((quiet.returncode, len(quiet.stdout.splitlines())), (1, 1))


def unseal(archive):
    """Removes every day folder's sums, leaving the archive as the window
    program files it."""
    for folder, _, names in os.walk(archive):
        for name in names:
            if is_sum_file(name):
                os.remove(os.path.join(folder, name))


def bytes_read(trace, paths):
    """{path: bytes read} for PATHS from an strace -f of openat, read,
    pread64 and close."""
    open_files, counted = {}, collections.Counter()
    for line in trace.splitlines():
        pid, call = line.split(None, 1)
        opened = re.match(r'openat\(AT_FDCWD, "([^"]*)".*= (\d+)$', call)
        if opened:
            open_files[(pid, opened.group(2))] = opened.group(1)
            continue
        done = re.match(r"(?:p?read(?:64)?)\((\d+),.*= (\d+)$", call)
        if done and open_files.get((pid, done.group(1))) in paths:
            counted[open_files[(pid, done.group(1))]] += int(done.group(2))
        closed = re.match(r"close\((\d+)\)", call)
        if closed:
            open_files.pop((pid, closed.group(1)), None)
    return {path: counted[path] for path in paths}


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
    under their names by hand: a sound archive is clean but for the one note
    that its files have no sums, and each damage is named on the damaged
    file alone."""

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
        # Filed by hand, the archive keeps no sums: one note at its root says so.
        self.assertEqual(found[-1:], [(".", "unsealed")], result.stdout)
        return found[:-1], VERIFY_SUMMARY.search(result.stdout)

    def test_real_files_of_every_kind_under_their_names_are_clean(self):
        archive = self.path("archive")
        self.media_archive(archive)
        found, summary = self.findings(archive, 0)
        self.assertEqual(found, [])
        # The same bytes of one second under two extensions are no copies.
        self.assertEqual(summary.groups()[1:], (str(len(MEDIA)), "2", "0", "1"))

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
                self.assertEqual(summary.group(5), "2" if expected == ["note"] else "1")


def flip_bit(data, at):
    """DATA with the lowest bit of its byte at AT turned over."""
    return data[:at] + bytes([data[at] ^ 1]) + data[at + 1:]


def jpeg_entropy_middle(data):
    """An offset in the middle of a JPEG's first scan's entropy data."""
    sos = data.index(b"\xff\xda")
    start = sos + 2 + int.from_bytes(data[sos + 2:sos + 4], "big")
    return (start + len(data) - 2) // 2


def mdat_middle(data):
    """An offset in the middle of an ISO file's mdat payload: a HEIF's items,
    a movie's samples."""
    at = top_level_box(data, b"mdat")
    return at + 8 + (int.from_bytes(data[at:at + 4], "big") - 8) // 2


class SumVerifyTest(TempCase):
    """The check held against the sums the filing kept: every byte of every
    file is compared with its sum, and what it finds is sorted into damage,
    files gone, faults as filed, edits to sidecars and files with no sum."""

    SOURCES = {"IMG_1.JPG": "photo.jpg", "IMG_2.HEIC": "photo.heic", "MVI_3.MP4": "clip.mp4"}

    def filed(self, sources, *options):
        src, archive = self.path("src"), self.path("archive")
        for name, data in sources.items():
            write(os.path.join(src, name), data)
        run(list(options) + ["--archive", target_path(archive), target_path(src)])
        return archive, {name[-4:].lower(): name for name in archive_files(archive)}

    def findings(self, archive, expected_status):
        result = run(["--verify", "--archive", target_path(archive)])
        self.assertEqual(result.returncode, expected_status, result.stdout)
        found = []
        for line in result.stdout.splitlines()[:-1]:
            path, problem, detail = re.match(r"^(.*?): ([^:]+)(?:: (.*))?$", host_path(line)).groups()
            found.append((os.path.relpath(path, archive).replace(os.sep, "/"), problem, detail or ""))
        return found, VERIFY_SUMMARY.search(result.stdout)

    def test_a_flipped_bit_anywhere_is_damage_since_filed_named_on_its_file(self):
        cases = [  # what, the archive extension, where the bit is turned over
            ("a JPEG's entropy data", ".jpg", jpeg_entropy_middle),
            ("a JPEG's end-of-image marker", ".jpg", lambda data: len(data) - 1),
            ("a HEIF item", "heic", mdat_middle),
            ("an MP4's mdat", ".mp4", mdat_middle),
        ]
        sources = {name: media_fixture(fixture) for name, fixture in self.SOURCES.items()}
        for what, extension, where in cases:
            with self.subTest(what):
                shutil.rmtree(self.path("archive"), ignore_errors=True)
                archive, names = self.filed(sources)
                self.assertEqual(len(names), 3, names)
                self.assertEqual(self.findings(archive, 0)[0], [])
                path = os.path.join(archive, *names[extension].split("/"))
                data = read(path)
                write(path, flip_bit(data, where(data)))
                found, summary = self.findings(archive, 1)
                # Only the sum's diagnosis: a full-length file is not cut short.
                self.assertEqual([entry[:2] for entry in found], [(names[extension], "damaged since filed")])
                self.assertEqual(summary.group(4), "1")

    def test_a_file_gone_is_missing_and_its_companions_left_stand(self):
        archive, names = self.filed({"IMG_1.JPG": PHOTO_A, "IMG_2.JPG": PHOTO_B})
        first = sorted(names.values())[0]
        os.remove(os.path.join(archive, *first.split("/")))
        found, summary = self.findings(archive, 1)
        self.assertEqual([entry[:2] for entry in found], [(first, "missing")])
        self.assertIn("manifest-sha256.txt", found[0][2])
        self.assertEqual(summary.groups()[1:4], ("1", "1", "1"))

    def test_a_photo_cut_short_at_its_source_files_and_verifies_clean_with_its_note(self):
        cut = PHOTO_A[:len(PHOTO_A) * 2 // 3]
        archive, _ = self.filed({"IMG_1.JPG": cut, "IMG_2.JPG": PHOTO_B})
        self.assertEqual(sorted(archive_files(archive).values()), sorted([cut, PHOTO_B]))
        found, summary = self.findings(archive, 0)
        self.assertEqual(len(found), 1, found)
        self.assertEqual(found[0][1], "cut short at the source, as filed")
        self.assertEqual(read(os.path.join(archive, *found[0][0].split("/"))), cut)
        self.assertEqual(summary.groups()[1:], ("2", "1", "0", "1"))
        # Cut once more in the archive, it is damage.
        write(os.path.join(archive, *found[0][0].split("/")), cut[:-100])
        self.assertEqual([entry[:2] for entry in self.findings(archive, 1)[0]], [(found[0][0], "damaged since filed")])

    def test_a_sidecar_edited_since_filed_is_a_note_and_any_other_companion_damage(self):
        xmp = b'<?xml version="1.0"?><x:xmpmeta xmlns:x="adobe:ns:meta/">rating 3</x:xmpmeta>\n'
        archive, names = self.filed({"IMG_1.JPG": PHOTO_A, "IMG_1.JPG.xmp": xmp})
        self.assertEqual(self.findings(archive, 0)[0], [])
        sidecar = os.path.join(archive, *names[".xmp"].split("/"))
        write(sidecar, xmp.replace(b"rating 3", b"rating 5"))
        found, summary = self.findings(archive, 0)
        self.assertEqual([entry[:2] for entry in found], [(names[".xmp"], "edited since filed")])
        self.assertEqual(summary.groups()[3:], ("0", "1"))
        # An edit that leaves no XML is still told as such.
        write(sidecar, b"lr settings")
        found, _ = self.findings(archive, 1)
        self.assertEqual([entry[:2] for entry in found],
                         [(names[".xmp"], "edited since filed"), (names[".xmp"], "not XML")])

    def test_an_archive_with_no_sums_as_the_window_program_files_is_unsealed_in_one_note(self):
        archive, _ = self.filed({"IMG_1.JPG": PHOTO_A, "IMG_2.JPG": PHOTO_B, "IMG_3.JPG": PHOTO_LEAP})
        unseal(archive)
        found, summary = self.findings(archive, 0)
        self.assertEqual(found, [(".", "unsealed", "3 files have no sum kept (filed by the window program, or before "
                                  "sums were kept), so a change since filing can't be told there; --seal adds them")])
        self.assertEqual(summary.groups()[1:], ("3", "2", "0", "1"))

    def test_a_refiling_keeps_the_sums_an_unsealed_archive_lacks_reading_each_copy_once(self):
        sources = {"IMG_1.JPG": PHOTO_A, "IMG_2.JPG": PHOTO_B, "IMG_3.JPG": PHOTO_LEAP}
        archive, _ = self.filed(sources)
        unseal(archive)
        refile = ["--archive", target_path(archive), target_path(self.path("src"))]
        if UNDER_WINE or not shutil.which("strace"):
            result = run(refile)
        else:
            trace = self.path("reads.trace")
            result = subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,read,pread64,close", "-o", trace]
                                    + command_line(refile), capture_output=True, timeout=120,
                                    env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"), **OUTPUT_ENCODING)
            copies = {os.path.join(archive, name): len(read(os.path.join(archive, name))) for name in archive_files(archive)}
            self.assertEqual(bytes_read(read(trace).decode(), copies), copies)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.findings(archive, 0)[0], [])


if __name__ == "__main__":
    cli_support.main(__doc__)

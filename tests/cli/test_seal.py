"""zorvane-file --seal, and --verify's scrub (--recheck-after, --time-limit):
an archive with no sums, as the window program files it, sealed and then
verified clean; a damaged file refused its sum; a scrub that passes over
what it found sound lately, and one stopped at its time limit that goes on
where it stopped.

Usage: test_seal.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import os
import re
import signal
import subprocess
import time
import unittest

import cli_support
from cli_support import (UNDER_WINE, VERIFY_SUMMARY, command_line, target_path, host_path, run, write, read,
                         tree_snapshot, TempCase, is_sum_file, archive_files, media_fixture)
import exif_jpeg
from media_corpus import PHOTO_A, PHOTO_B, PHOTO_LEAP

SEALED = re.compile(r"^zorvane-file: sealed (.+): (\d+) files? sealed now, (\d+) had sums already, "
                    r"(\d+) refused for a problem found$", re.M)
PASSED_OVER = re.compile(r"^zorvane-file: passed over (\d+) files? found sound within (\w+); read (\d+) files?$", re.M)
STOPPED = re.compile(r"^zorvane-file: stopped at the time limit of (\w+) in (.+); the files after it are unread, "
                     r"and the same command goes on from there$", re.M)
MEDIA = {  # real files of other kinds, under the names they are filed by
    "photo.heic": "2021/03/04/20210304-050607-00.heic",
    "photo.png": "2021/03/04/20210304-050607-00.png",
    "clip.mov": "2020/08/27/20200827-211612-00.mov",
}


def unseal(archive):
    for folder, _, names in os.walk(archive):
        for name in names:
            if is_sum_file(name):
                os.remove(os.path.join(folder, name))


def day_folders(archive):
    return sorted(folder for folder, _, names in os.walk(archive)
                  if any(re.match(r"^\d{8}-\d{6}-\d\d\.", n) for n in names))


def sums_in(folder):
    """{name: hex} of the folder's manifest, after sha256sum -c has passed it;
    {} when it has none."""
    if not os.path.exists(os.path.join(folder, "manifest-sha256.txt")):
        return {}
    result = subprocess.run(["sha256sum", "--strict", "-c", "manifest-sha256.txt"], cwd=folder, capture_output=True,
                            text=True)
    if result.returncode != 0:
        raise AssertionError("sha256sum -c fails in %s: %s%s" % (folder, result.stdout, result.stderr))
    lines = read(os.path.join(folder, "manifest-sha256.txt")).decode().splitlines()
    return {line[66:]: line[:64] for line in lines}


class SealTest(TempCase):
    def window_archive(self, extra=()):
        """Photos filed by the window's rules, and their sums taken away:
        an archive as the window program leaves it. Real files of other
        kinds are placed under their names, as a run before sums left them."""
        archive = self.path("archive")
        photos = [PHOTO_A, PHOTO_B, PHOTO_LEAP, exif_jpeg.photo("2013:07:06 10:00:00", b"the next day" * 50)]
        for n, data in enumerate(photos):
            write(self.path("src", "IMG_%d.JPG" % n), data)
        result = run(["-q", "--window-rules", "--archive", target_path(archive), target_path(self.path("src"))])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for fixture, name in list(MEDIA.items()) + list(extra):
            write(os.path.join(archive, *name.split("/")), media_fixture(fixture))
        unseal(archive)
        return archive

    def check(self, archive, *options, mode="--verify"):
        return run([mode, "--archive", target_path(archive)] + list(options))

    def test_an_archive_without_sums_is_sealed_and_then_verifies_clean(self):
        archive = self.window_archive()
        photos = archive_files(archive)
        result = self.check(archive, mode="--seal")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(SEALED.search(result.stdout).groups()[1:], ("7", "0", "0"))
        self.assertEqual(archive_files(archive), photos, "sealing changed a photo")
        sums = {}
        for folder in day_folders(archive):
            for name, hex_sum in sums_in(folder).items():
                sums[os.path.relpath(os.path.join(folder, name), archive).replace(os.sep, "/")] = hex_sum
        self.assertEqual(sorted(sums), sorted(photos))
        verified = self.check(archive)
        self.assertEqual(verified.returncode, 0, verified.stdout)
        self.assertEqual(verified.stdout.splitlines()[:-1], [], "not clean after sealing")
        self.assertEqual(VERIFY_SUMMARY.search(verified.stdout).groups()[1:], ("7", "5", "0", None))
        # Sealed again: nothing to add, nothing written.
        before = tree_snapshot(archive)
        again = self.check(archive, mode="--seal")
        self.assertEqual(SEALED.search(again.stdout).groups()[1:], ("0", "7", "0"))
        self.assertEqual(tree_snapshot(archive), before)

    def test_the_undated_area_is_sealed_as_a_day_folder_is(self):
        archive = self.path("archive")
        write(self.path("card", "scans", "scan.jpg"), b"\xff\xd8 a scan with no date" * 20)
        result = run(["-q", "--keep-undated", "--archive", target_path(archive), target_path(self.path("card"))])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        folder = os.path.join(archive, "undated", "scans")
        kept = sums_in(folder)
        self.assertEqual(sorted(kept), ["scan.jpg"])
        unseal(archive)
        result = self.check(archive, mode="--seal")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(SEALED.search(result.stdout).groups()[1:], ("1", "0", "0"))
        self.assertEqual(sums_in(folder), kept)
        verified = self.check(archive)
        self.assertEqual(verified.returncode, 0, verified.stdout)
        self.assertEqual(verified.stdout.splitlines()[:-1], [], "not clean after sealing")

    def test_the_unsealed_note_names_the_option_that_seals(self):
        archive = self.window_archive()
        result = self.check(archive)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("; --seal adds them", result.stdout.splitlines()[-2])

    def test_a_file_whose_check_fails_is_refused_its_sum_and_listed(self):
        day = "2013/07/05/"

        def cut_short(archive):
            path = os.path.join(archive, *(day + "20130705-090807-00.jpg").split("/"))
            write(path, read(path)[:len(read(path)) // 2])
            return day + "20130705-090807-00.jpg"

        def named_off_its_date(archive):
            os.rename(os.path.join(archive, *(day + "20130705-090807-01.jpg").split("/")),
                      os.path.join(archive, *(day + "20130705-090809-00.jpg").split("/")))
            return day + "20130705-090809-00.jpg"

        def video_byte_cut(archive):
            path = os.path.join(archive, *MEDIA["clip.mov"].split("/"))
            write(path, read(path)[:-1])
            return MEDIA["clip.mov"]

        for damage in (cut_short, named_off_its_date, video_byte_cut):
            with self.subTest(damage=damage.__name__):
                archive = self.window_archive()
                damaged = damage(archive)
                result = self.check(archive, mode="--seal")
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(SEALED.search(result.stdout).groups()[1:], ("6", "0", "1"))
                listed = {os.path.relpath(host_path(line.split(": ")[0]), archive).replace(os.sep, "/")
                          for line in result.stdout.splitlines() if not line.startswith("zorvane-file:")}
                self.assertEqual(listed, {damaged}, result.stdout)
                folder = os.path.join(archive, *damaged.split("/")[:3])
                self.assertNotIn(damaged.split("/")[3], sums_in(folder))
                cli_support.shutil.rmtree(archive)

    def test_a_scrub_passes_over_what_it_found_sound_lately(self):
        archive = self.window_archive()
        self.assertEqual(self.check(archive, mode="--seal").returncode, 0)
        photos = archive_files(archive)
        first = self.check(archive, "--recheck-after", "30d")
        self.assertEqual(first.returncode, 0, first.stdout)
        self.assertEqual(PASSED_OVER.search(first.stdout).groups(), ("0", "30d", "7"))
        second = self.check(archive, "--recheck-after=30d")
        self.assertEqual(PASSED_OVER.search(second.stdout).groups(), ("7", "30d", "0"))
        self.assertEqual(VERIFY_SUMMARY.search(second.stdout).groups()[1:], ("7", "5", "0", None))
        # What it remembers is hidden in each day folder; no photo changes.
        remembered = {name for name in archive_files(archive) if name not in photos}
        self.assertEqual(remembered, {os.path.relpath(f, archive).replace(os.sep, "/") + "/.zorvane-checked"
                                      for f in day_folders(archive)})
        self.assertEqual({n: d for n, d in archive_files(archive).items() if n in photos}, photos)
        # A changed file whose size moved is read again at once, and found.
        path = os.path.join(archive, *MEDIA["photo.png"].split("/"))
        write(path, read(path) + b"\0")
        third = self.check(archive, "--recheck-after", "30d")
        self.assertEqual(third.returncode, 1, third.stdout)
        self.assertEqual(PASSED_OVER.search(third.stdout).groups(), ("6", "30d", "1"))
        self.assertIn(": damaged since filed", third.stdout)

    @unittest.skipIf(UNDER_WINE, "strace holds up a native program's system calls")
    def test_a_scrub_stopped_at_its_time_limit_exits_0_and_the_same_command_goes_on(self):
        archive = self.window_archive()
        self.assertEqual(self.check(archive, mode="--seal").returncode, 0)
        command = command_line(["--verify", "--archive", archive, "--recheck-after", "7d", "--time-limit", "1s"])
        # The second file of the first day folder takes 1.5 s to open: the
        # scrub stops before the next file, and says where.
        slow = os.path.join(archive, "2013", "07", "05", "20130705-090807-01.jpg")
        environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        stopped = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-P", slow, "-e", "trace=openat",
                                  "-e", "inject=openat:delay_exit=1500000:when=1"] + command,
                                 capture_output=True, text=True, timeout=60, env=environment)
        self.assertEqual(stopped.returncode, 0, stopped.stdout + stopped.stderr)
        self.assertEqual(STOPPED.search(stopped.stdout).groups(), ("1s", os.path.dirname(slow)), stopped.stdout)
        self.assertEqual(PASSED_OVER.search(stopped.stdout).groups(), ("0", "1w", "2"))
        self.assertEqual(VERIFY_SUMMARY.search(stopped.stdout).group(4), "0")
        resumed = subprocess.run(command, capture_output=True, text=True, timeout=60)
        self.assertEqual(resumed.returncode, 0, resumed.stdout)
        self.assertFalse(STOPPED.search(resumed.stdout), resumed.stdout)
        self.assertEqual(PASSED_OVER.search(resumed.stdout).groups(), ("2", "1w", "5"))

    def test_a_scrub_or_seal_given_wrongly_is_a_usage_error(self):
        archive = self.window_archive()
        before = tree_snapshot(archive)
        for options, words in [
                (["--verify", "--time-limit", "1h"], "--time-limit needs --recheck-after"),
                (["--verify", "--recheck-after", "30 days"], "--recheck-after takes an age"),
                (["--verify", "--recheck-after", "1d", "--time-limit", "0"], "--time-limit takes a length"),
                (["--seal", "--recheck-after", "1d"], "are for --verify"),
                (["--recheck-after", "1d", target_path(self.path("src"))], "are for --verify"),
                (["--seal", target_path(self.path("src"))], "--seal checks the archive and takes no PATH"),
                (["--seal", "-n"], "--seal and --dry-run cannot be combined")]:
            with self.subTest(options=options):
                result = run(options + ["--archive", target_path(archive)])
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(words, result.stderr)
        self.assertEqual(tree_snapshot(archive), before)


if __name__ == "__main__":
    cli_support.main(__doc__)

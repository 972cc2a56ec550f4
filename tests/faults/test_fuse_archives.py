"""Archives on file systems served through FUSE, as many systems mount a USB
drive (exFAT by exfat-fuse, NTFS by ntfs-3g; an ext4 image by fuse2fs). A
batch syncfs sends nothing to a FUSE daemon, so there the run must flush
each copy and each day folder through the mount itself:

- the flushes: strace shows an fsync for every copy and for each day folder
  on FUSE, and on a local ext4 only syncfs;
- a power cut 1 s after the run returns: the image file is copied under the
  daemon, without its help; the copy, mounted read-only, must hold every
  photo the run reported filed, whole;
- the FUSE daemon killed right after a run: mounted again, the archive must
  pass --verify, with no hidden second name (.fuse_hidden*) left behind.

Usage: test_fuse_archives.py ZORVANE_FILE [unittest arguments...]
(see fault_case.py). Runs as root only, with FUSE; skips otherwise, saying
what is missing.
"""
import collections
import os
import re
import shutil
import signal
import subprocess
import time

import cli_support
import fault_case
import fault_figures
import mounts
from archive_check import TEMP_NAME, ArchiveState, damage, incompleteness
from fault_photos import MIB, write_photo_set

IMAGE_MIB = 160
PHOTOS = 24
CUT_AFTER_SECONDS = 1

# name, what it needs, how its image is made, how it is mounted (image,
# mountpoint, options), how a cut copy is mounted read-only.
KINDS = [
    ("exFAT through exfat-fuse", ("mkfs.exfat", "mount.exfat-fuse"), mounts.make_exfat_image,
     mounts.exfat_fuse_mount, lambda image, at: mounts.exfat_fuse_mount(image, at, "ro")),
    ("NTFS through ntfs-3g", ("mkntfs", "ntfs-3g"), mounts.make_ntfs_image,
     mounts.ntfs_3g_mount, lambda image, at: mounts.ntfs_3g_mount(image, at, "ro")),
    ("ext4 through fuse2fs", ("fuse2fs",), mounts.make_ext4_image,
     mounts.fuse2fs_device_mount, lambda image, at: mounts.loop_mount(image, at, "ro")),
]
FSYNC = re.compile(r"^(?:\d+ +)?fsync\(\d+<(?P<path>[^>]*)>\) = 0", re.M)
SYNCFS = re.compile(r"^(?:\d+ +)?syncfs\(", re.M)


class FuseArchiveTest(fault_case.FaultCase):
    def setUp(self):
        super().setUp()
        self.require_mounts()
        if not os.path.exists("/dev/fuse") or not shutil.which("fusermount"):
            fault_figures.skip(self, "needs FUSE (/dev/fuse and fusermount)")

    def require(self, tools):
        missing = [tool for tool in tools if not shutil.which(tool)]
        if missing:
            self.skipTest("needs %s" % ", ".join(missing))

    def photos(self):
        return write_photo_set(self.path("src"), self.rng, PHOTOS, 64 * 1024, 2 * MIB)

    def file(self, archive, prefix=()):
        env = dict(os.environ)
        if prefix:  # LeakSanitizer can't run under ptrace
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        result = subprocess.run(list(prefix) + [fault_case.PROGRAM, "--archive", archive, self.path("src")],
                                capture_output=True, text=True, timeout=600, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def traced_flushes(self, archive):
        """The fsynced paths and the number of syncfs calls of a run."""
        trace = self.path("trace")
        self.file(archive, ["strace", "-f", "-y", "-qq", "-e", "trace=fsync,syncfs", "-o", trace])
        with open(trace, errors="replace") as f:
            text = f.read()
        os.remove(trace)
        return [m.group("path") for m in FSYNC.finditer(text)], len(SYNCFS.findall(text))

    def expected_folders(self, archive, photos):
        """How many copies went into each day folder."""
        per_folder = collections.Counter()
        for photo in photos:
            date = photo.date19
            per_folder[os.path.join(archive, date[0:4], date[5:7], date[8:10])] += 1
        return per_folder

    def test_each_copy_and_day_folder_is_flushed_through_a_fuse_mount(self):
        if not shutil.which("strace"):
            fault_figures.skip(self, "needs strace")
        photos = self.photos()
        for name, tools, make, mount, _ in KINDS:
            with self.subTest(name):
                self.require(tools)
                image, mountpoint = self.path("disk.img"), self.path("mnt")
                make(image, IMAGE_MIB)
                with mount(image, mountpoint):
                    archive = os.path.join(mountpoint, "photo")
                    fsynced, syncfs = self.traced_flushes(archive)
                    per_folder = self.expected_folders(archive, photos)
                    # A copy is flushed under its temporary name, before it is named
                    # (the day folder's manifest of sums is replaced through one of
                    # its own).
                    files = collections.Counter(os.path.dirname(p) for p in fsynced
                                                if TEMP_NAME.match(os.path.basename(p)) and
                                                not os.path.basename(p).startswith(".zorvane-sums-"))
                    folders = set(p for p in fsynced if p in per_folder)
                fault_figures.report(self, "%s: %d photos in %d day folders; %d copies and %d folders fsynced, "
                                     "%d syncfs" % (name, len(photos), len(per_folder), sum(files.values()),
                                                    len(folders), syncfs))
                self.assertEqual(dict(files), dict(per_folder), "an fsync for each copy, in its day folder")
                self.assertEqual(folders, set(per_folder), "an fsync for each day folder")
                os.remove(image)

        # On a local ext4 the batch flush stays: syncfs only.
        image, mountpoint = self.path("disk.img"), self.path("mnt")
        mounts.make_ext4_image(image, IMAGE_MIB)
        with mounts.loop_mount(image, mountpoint):
            fsynced, syncfs = self.traced_flushes(os.path.join(mountpoint, "photo"))
        fault_figures.report(self, "ext4 on a loop device: %d fsync, %d syncfs" % (len(fsynced), syncfs))
        self.assertEqual(fsynced, [], "no fsync on a local ext4")
        self.assertGreater(syncfs, 0, "syncfs on a local ext4")

    def test_every_photo_reported_filed_is_whole_after_a_cut_under_the_fuse_daemon(self):
        photos = self.photos()
        for name, tools, make, mount, mount_cut in KINDS:
            with self.subTest(name):
                self.require(tools)
                image, cut, mountpoint = self.path("disk.img"), self.path("cut.img"), self.path("mnt")
                make(image, IMAGE_MIB)
                with mount(image, mountpoint):
                    archive = os.path.join(mountpoint, "photo")
                    result = self.file(archive)
                    time.sleep(CUT_AFTER_SECONDS)
                    shutil.copyfile(image, cut)
                    live = ArchiveState(archive)
                counts, _ = cli_support.summary_counts(result)
                self.assertEqual(counts[1], len(photos), "every photo reported filed")
                self.assertEqual(damage(live, photos) + incompleteness(live, photos), [], "the live archive")
                with mount_cut(cut, self.path("cut")):
                    after = ArchiveState(os.path.join(self.path("cut"), "photo"))
                lost = sorted(n for n, digest in live.named.items() if after.named.get(n) != digest)
                fault_figures.report(self, "power cut under %s (seed %d): %d photos reported filed, %d of them "
                                     "whole after the cut" % (name, self.seed, counts[1], len(live.named) - len(lost)))
                self.assertEqual(lost, [], "reported filed but not whole after the cut")
                self.assertEqual(damage(after, photos), [], "the archive after the cut")
                os.remove(image)
                os.remove(cut)

    def test_a_file_system_known_to_drop_flushes_is_named_at_the_start_and_in_the_summary(self):
        photos = self.photos()
        # name, what it needs, how its image is made and mounted, whether it drops flushes
        cases = [("FAT through fusefat", ("fusefat", "mkfs.vfat"), mounts.make_fat_image, mounts.fusefat_mount, True),
                 ("exFAT through exfat-fuse", ("mkfs.exfat", "mount.exfat-fuse"), mounts.make_exfat_image,
                  mounts.exfat_fuse_mount, False),
                 ("ext4 on a loop device", (), mounts.make_ext4_image, mounts.loop_mount, False)]
        for name, tools, make, mount, drops in cases:
            with self.subTest(name):
                self.require(tools)
                # The mount's path says nothing of its kind: the type is read.
                image, mountpoint = self.path("disk.img"), self.path("drive")
                make(image, IMAGE_MIB)
                with mount(image, mountpoint):
                    archive = os.path.join(mountpoint, "photo")
                    result = self.file(archive)
                    state = ArchiveState(archive)
                warned = [line for line in result.stderr.splitlines() if "warning" in line]
                told = [line for line in result.stdout.splitlines() if "until it is unmounted" in line]
                fault_figures.report(self, "%s: %d warnings, %d summary lines on flushes" % (name, len(warned),
                                                                                               len(told)))
                if drops:
                    self.assertEqual(len(warned), 1, result.stderr)
                    self.assertIn(mountpoint + " (fusefat)", warned[0])
                    self.assertEqual(len(told), 1, result.stdout)
                    self.assertIn(mountpoint, told[0])
                    # The first line on stderr, before anything is filed.
                    self.assertTrue(result.stderr.startswith(warned[0]), result.stderr)
                else:
                    self.assertEqual((warned, told), ([], []), result.stdout + result.stderr)
                self.assertEqual(damage(state, photos) + incompleteness(state, photos), [])
                os.remove(image)

    def test_nothing_is_left_behind_when_the_fuse_daemon_is_killed_after_a_run(self):
        self.require(("fuse2fs",))
        photos = self.photos()
        image, mountpoint = self.path("disk.img"), self.path("mnt")
        mounts.make_ext4_image(image, IMAGE_MIB)
        with mounts.fuse2fs_mount(image, mountpoint):
            self.file(os.path.join(mountpoint, "photo"))
            daemon = mounts.fuse_daemon_of(mountpoint)
            self.assertIsNotNone(daemon, "the fuse2fs daemon")
            os.kill(daemon, signal.SIGKILL)
        # e2fsck puts right what the killed daemon left half-written.
        subprocess.run(["e2fsck", "-fy", image], capture_output=True)
        with mounts.fuse2fs_mount(image, mountpoint):
            archive = os.path.join(mountpoint, "photo")
            hidden = sorted(os.path.relpath(os.path.join(folder, n), archive)
                            for folder, _, names in os.walk(archive) for n in names if n.startswith(".fuse_hidden"))
            state = ArchiveState(archive)
            verify = subprocess.run([fault_case.PROGRAM, "--verify", "--archive", archive],
                                    capture_output=True, text=True, timeout=300)
        fault_figures.report(self, "fuse2fs daemon killed after a run (seed %d): %d photos held, %d hidden "
                             "names, --verify exit %d" % (self.seed, len(state.named), len(hidden),
                                                          verify.returncode))
        self.assertEqual(hidden, [], "hidden second names left behind")
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        self.assertEqual(damage(state, photos) + incompleteness(state, photos), [])


if __name__ == "__main__":
    fault_case.main(__doc__)

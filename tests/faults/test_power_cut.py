"""A power cut right after zorvane-file returns. The archive lies on an ext4
image mounted through a loop device; the moment the run returns, with no
sync and no unmount, the image's backing file is copied: the copy holds only
what reached the device, as a disk does when the power goes. Mounted again
(the journal replayed) the copy must hold every photo the run reported
filed, whole, and no partial file under an archive name; e2fsck must then
find it clean.

The image is mounted with a long journal commit interval, so that within
the run nothing reaches the device unless the program flushes it.

Usage: test_power_cut.py ZORVANE_FILE [ZORVANE_FILE_NAMED_TEMPS] [unittest arguments...]
(see fault_case.py). Runs as root only; skips otherwise.
"""
import os
import shutil
import subprocess

import cli_support
import fault_case
import fault_figures
import mounts
from archive_check import ArchiveState, damage, incompleteness
from fault_photos import MIB, write_photo_set

IMAGE_MIB = 256
PHOTOS = 40
COMMIT_SECONDS = 300
# Each case runs again under this open-file limit, where batches are flushed
# early for want of descriptors.
OPEN_FILES = 24


class PowerCutTest(fault_case.FaultCase):
    def setUp(self):
        super().setUp()
        self.require_mounts()

    def file_and_cut(self, program, photos, image, cut, open_files):
        """Files the photos into an archive on IMAGE (under OPEN_FILES, when
        given), copies IMAGE to CUT the moment the run returns; the summary's
        counts and the archive that the run left, as the running system sees
        it."""
        mounts.make_ext4_image(image, IMAGE_MIB)
        mountpoint = self.path("case", "mnt")
        with mounts.loop_mount(image, mountpoint, "commit=%d" % COMMIT_SECONDS):
            archive = os.path.join(mountpoint, "photo")
            limit = {"preexec_fn": cli_support.limit_open_files(open_files)} if open_files else {}
            result = subprocess.run([program, "--archive", archive, self.path("case", "src")],
                                    capture_output=True, text=True, timeout=300, **limit)
            shutil.copyfile(image, cut)
            self.assertEqual(result.returncode, 0, result.stderr)
            counts, _ = cli_support.summary_counts(result)
            live = ArchiveState(archive)
        return counts, live

    def check_cut(self, label, program, open_files):
        photos = write_photo_set(self.path("case", "src"), self.rng, PHOTOS, 64 * 1024, 3 * MIB)
        image, cut = self.path("case", "disk.img"), self.path("case", "cut.img")
        counts, live = self.file_and_cut(program, photos, image, cut, open_files)
        self.assertEqual(counts[1], len(photos), "every photo reported filed")
        self.assertEqual(damage(live, photos) + incompleteness(live, photos), [], "the live archive")

        # Mounting the copy replays its journal, as the next start would.
        with mounts.loop_mount(cut, self.path("case", "cut")):
            after = ArchiveState(os.path.join(self.path("case", "cut"), "photo"))
        fsck = subprocess.run(["e2fsck", "-fn", cut], capture_output=True, text=True)

        lost = sorted(name for name, digest in live.named.items() if after.named.get(name) != digest)
        fault_figures.report(self, "power cut, %s (seed %d): %d photos reported filed, %d of them whole on "
                             "the disk after the cut" % (label, self.seed, counts[1], len(live.named) - len(lost)))
        self.assertEqual(lost, [], "reported filed but not whole on the disk after the cut")
        self.assertEqual(damage(after, photos) + incompleteness(after, photos), [], "the archive after the cut")
        self.assertEqual(fsck.returncode, 0, fsck.stdout + fsck.stderr)

    def test_every_photo_reported_filed_is_whole_on_the_disk_after_a_cut(self):
        cases = [("unnamed temporary copies", fault_case.PROGRAM),
                 ("named temporary copies", fault_case.NAMED_TEMPS_PROGRAM)]
        for label, program in cases:
            for open_files in (None, OPEN_FILES):
                if not program:
                    continue
                if open_files:
                    label_here = "%s under an open-file limit of %d" % (label, open_files)
                else:
                    label_here = label
                with self.subTest(label_here):
                    self.check_cut(label_here, program, open_files)
                shutil.rmtree(self.path("case"))


if __name__ == "__main__":
    fault_case.main(__doc__)

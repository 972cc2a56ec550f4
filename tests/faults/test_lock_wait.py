"""A run that waits for a day folder's lock, held by another run that was
stopped (Ctrl+Z) for good while it named a copy, ends promptly on Ctrl+C or
SIGTERM: its copy fails, named nowhere and left nowhere. Once the lock is
free, a run files the photo. The archive lies on FAT through fusefat, where
copies are named under that lock (no rename that refuses to replace, no
hard links).

Usage: test_lock_wait.py ZORVANE_FILE [unittest arguments...] (see
fault_case.py). Runs as root only; skips otherwise.
"""
import fcntl
import os
import signal
import subprocess
import time

import fault_case
import fault_figures
import mounts
from archive_check import TEMP_NAME, ArchiveState, damage, incompleteness
from fault_photos import write_photo_set

IMAGE_MIB = 64
# The run stops within milliseconds; the margin is for a loaded machine.
STOPPED_WITHIN_SECONDS = 10
# How long the run is seen waiting before it is stopped.
WAITED_SECONDS = 1
START_TIMEOUT = 60


class LockWaitTest(fault_case.FaultCase):
    def setUp(self):
        super().setUp()
        self.require_mounts("fusefat", "mkfs.vfat")

    def wait_for_the_lock(self, process, day):
        """Until the run has written its copy (under a temporary name) and
        waits to name it."""
        deadline = time.monotonic() + START_TIMEOUT
        while not any(TEMP_NAME.match(name) for name in os.listdir(day)):
            self.assertIsNone(process.poll(), "the run ended without waiting for the lock")
            self.assertLess(time.monotonic(), deadline, "the run wrote no copy")
            time.sleep(0.01)
        time.sleep(WAITED_SECONDS)
        self.assertIsNone(process.poll(), "the run did not wait for the lock")

    def stop_waiting_run(self, stop, command, day):
        """Starts the run with the day folder locked, stops it with STOP once
        it waits; how long it took to end, its return code and stderr."""
        held = os.open(day, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(held, fcntl.LOCK_EX)
            process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                self.wait_for_the_lock(process, day)
                started = time.monotonic()
                process.send_signal(stop)
                _, stderr = process.communicate(timeout=60)
                return time.monotonic() - started, process.returncode, stderr
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
        finally:
            os.close(held)

    def test_a_run_waiting_for_a_held_lock_ends_promptly_when_stopped(self):
        photos = write_photo_set(self.path("src"), self.rng, 1, 64 * 1024, 256 * 1024)
        image = self.path("fat.img")
        mounts.make_fat_image(image, IMAGE_MIB)
        mountpoint = self.path("fat")
        figures = []
        with mounts.fusefat_mount(image, mountpoint):
            archive = os.path.join(mountpoint, "archive")
            date = photos[0].date19
            day = os.path.join(archive, date[0:4], date[5:7], date[8:10])
            os.makedirs(day)
            command = [fault_case.PROGRAM, "--archive", archive, self.path("src")]
            for stop in (signal.SIGINT, signal.SIGTERM):
                with self.subTest(stop.name):
                    took, returncode, stderr = self.stop_waiting_run(stop, command, day)
                    figures.append("%s ended it in %.3f s" % (stop.name, took))
                    self.assertLess(took, STOPPED_WITHIN_SECONDS)
                    # As shells report a program ended by the signal,
                    # though the copy that waited failed.
                    self.assertEqual(returncode, 128 + stop, stderr)
                    self.assertIn("stopped while another run held its day folder", stderr)
                    self.assertEqual(os.listdir(day), [], "nothing named, no copy left")

            result = subprocess.run(command, capture_output=True, text=True, timeout=300)
            self.assertEqual(result.returncode, 0, result.stderr)
            state = ArchiveState(archive)
            self.assertEqual(damage(state, photos) + incompleteness(state, photos), [])
        fault_figures.report(self, "a run waiting for a day folder's lock held for good (FAT through fusefat, "
                             "seed %d): %s" % (self.seed, ", ".join(figures)))


if __name__ == "__main__":
    fault_case.main(__doc__)

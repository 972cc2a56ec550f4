"""zorvane-file killed (SIGKILL) at random moments while it copies big photos,
then run again to its end. After each kill every file under an archive name
is a whole copy of a photo with that photo's date, held once; after each
re-run every photo is held once and no temporary copy or stray file is left.

Usage: test_kill.py ZORVANE_FILE [ZORVANE_FILE_NAMED_TEMPS] [unittest arguments...]
(see fault_case.py). ZORVANE_CLI_RUNNER, when set, runs the program (Wine
for the Windows build).
"""
import os

import fault_case
import fault_figures
import mounts
from fault_photos import MIB, write_photo_set
from kill_trials import KillTrials, test_cli

TRIALS = 12  # for each native case
TRIALS_UNDER_WINE = 20  # its one case
PHOTOS = 10
FUSE_IMAGE_MIB = 512


class KillTest(fault_case.FaultCase):
    def run_trials(self, label, program, archive, trials=TRIALS, photos=PHOTOS, max_size=30 * MIB):
        sources = self.path("src")
        photo_set = write_photo_set(sources, self.rng, photos, 2 * MIB, max_size)
        figures = KillTrials(self, program, sources, photo_set, archive, self.rng).run(trials)
        fault_figures.report(self, figures.line("%s (seed %d)" % (label, self.seed)))
        self.assertEqual(figures.trials, trials)

    def test_unnamed_temporary_copies(self):
        if test_cli.UNDER_WINE:
            fault_figures.skip(self, "the Windows side names every copy")
        self.run_trials("kills, unnamed temporary copies", fault_case.PROGRAM, self.path("archive"))

    def test_named_temporary_copies_renamed_without_replacing(self):
        if test_cli.UNDER_WINE:
            self.run_trials("kills under Wine, named temporary copies", fault_case.PROGRAM, self.path("archive"),
                            trials=TRIALS_UNDER_WINE)
            return
        if not fault_case.NAMED_TEMPS_PROGRAM:
            fault_figures.skip(self, "no program that names every copy was given")
        self.run_trials("kills, named temporary copies", fault_case.NAMED_TEMPS_PROGRAM, self.path("archive"))

    def test_named_temporary_copies_linked_where_rename_cannot_refuse(self):
        # fuse2fs has neither unnamed temporary files nor a rename that
        # refuses to replace: the engine falls back to its named copy,
        # published by a hard link and an unlink.
        if test_cli.UNDER_WINE:
            fault_figures.skip(self, "a native file system case")
        why = mounts.why_not_mountable("fuse2fs")
        if why:
            fault_figures.skip(self, why)
        image = self.path("ext4.img")
        mounts.make_ext4_image(image, FUSE_IMAGE_MIB)
        mountpoint = self.path("fuse")
        with mounts.fuse2fs_mount(image, mountpoint):
            self.run_trials("kills on fuse2fs, named temporary copies published by a link", fault_case.PROGRAM,
                            os.path.join(mountpoint, "archive"), max_size=12 * MIB)


if __name__ == "__main__":
    fault_case.main(__doc__)

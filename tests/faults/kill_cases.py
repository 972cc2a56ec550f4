"""The cases every kill test runs, each with its own way of killing
(run_kills): copies written as unnamed files, copies written under
temporary names and renamed without replacing, and copies on fuse2fs, which
has neither unnamed files nor a rename that refuses to replace, so that the
engine publishes its named copy by a hard link and an unlink. Under Wine the
Windows side names every copy, whatever the file system.
"""
import os

import fault_case
import fault_figures
import mounts
from kill_trials import test_cli

FUSE_IMAGE_MIB = 512


class KillCases(fault_case.FaultCase):
    def run_kills(self, label, program, archive, slow_file_system=False):
        """Kills PROGRAM filing into ARCHIVE and checks what each kill left;
        LABEL names the case in the figures."""
        raise NotImplementedError

    def test_unnamed_temporary_copies(self):
        if test_cli.UNDER_WINE:
            fault_figures.skip(self, "the Windows side names every copy")
        self.run_kills("unnamed temporary copies", fault_case.PROGRAM, self.path("archive"))

    def test_named_temporary_copies_renamed_without_replacing(self):
        if test_cli.UNDER_WINE:
            self.run_kills("under Wine, named temporary copies", fault_case.PROGRAM, self.path("archive"))
            return
        if not fault_case.NAMED_TEMPS_PROGRAM:
            fault_figures.skip(self, "no program that names every copy was given")
        self.run_kills("named temporary copies", fault_case.NAMED_TEMPS_PROGRAM, self.path("archive"))

    def test_named_temporary_copies_linked_where_rename_cannot_refuse(self):
        if test_cli.UNDER_WINE:
            fault_figures.skip(self, "a native file system case")
        why = mounts.why_not_mountable("fuse2fs")
        if why:
            fault_figures.skip(self, why)
        image = self.path("ext4.img")
        mounts.make_ext4_image(image, FUSE_IMAGE_MIB)
        mountpoint = self.path("fuse")
        with mounts.fuse2fs_mount(image, mountpoint):
            self.run_kills("on fuse2fs, named temporary copies published by a link", fault_case.PROGRAM,
                           os.path.join(mountpoint, "archive"), slow_file_system=True)

"""The cases every kill test runs, each with its own way of killing
(run_kills): copies written as unnamed files, copies written under
temporary names and renamed without replacing, copies on fuse2fs, which
has neither unnamed files nor a rename that refuses to replace, so that the
engine publishes its named copy by a hard link and an unlink, and copies on
FAT through fusefat, which has no hard links either. Under Wine the Windows
side names every copy, whatever the file system.
"""
import os

import cli_support
import fault_case
import fault_figures
import mounts

IMAGE_MIB = 512


class KillCases(fault_case.FaultCase):
    def run_kills(self, label, program, archive, slow_file_system=False):
        """Kills PROGRAM filing into ARCHIVE and checks what each kill left;
        LABEL names the case in the figures."""
        raise NotImplementedError

    def test_unnamed_temporary_copies(self):
        if cli_support.UNDER_WINE:
            fault_figures.skip(self, "the Windows side names every copy")
        self.run_kills("unnamed temporary copies", fault_case.PROGRAM, self.path("archive"))

    def test_named_temporary_copies_renamed_without_replacing(self):
        if cli_support.UNDER_WINE:
            self.run_kills("under Wine, named temporary copies", fault_case.PROGRAM, self.path("archive"))
            return
        if not fault_case.NAMED_TEMPS_PROGRAM:
            fault_figures.skip(self, "no program that names every copy was given")
        self.run_kills("named temporary copies", fault_case.NAMED_TEMPS_PROGRAM, self.path("archive"))

    def run_kills_on(self, label, tools, make_image, mount):
        """run_kills with the archive on a file system of its own, made by
        make_image(path, MiB) and mounted by mount(image, mountpoint)."""
        if cli_support.UNDER_WINE:
            fault_figures.skip(self, "a native file system case")
        self.require_mounts(*tools)
        image = self.path("disk.img")
        make_image(image, IMAGE_MIB)
        mountpoint = self.path("disk")
        with mount(image, mountpoint):
            self.run_kills(label, fault_case.PROGRAM, os.path.join(mountpoint, "archive"), slow_file_system=True)

    def test_named_temporary_copies_linked_where_rename_cannot_refuse(self):
        self.run_kills_on("on fuse2fs, named temporary copies published by a link", ("fuse2fs",),
                          mounts.make_ext4_image, mounts.fuse2fs_mount)

    def test_named_temporary_copies_where_neither_rename_nor_link_can_refuse(self):
        self.run_kills_on("on FAT through fusefat, named temporary copies", ("fusefat", "mkfs.vfat"),
                          mounts.make_fat_image, mounts.fusefat_mount)

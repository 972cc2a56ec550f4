"""File systems made for one test: ext4 images mounted through a loop device
or through fuse2fs, FAT images through fusefat, exFAT images through
exfat-fuse and NTFS images through ntfs-3g, always unmounted and detached
again, even on failure. Root only.
"""
import contextlib
import os
import shutil
import subprocess
import time

MIB = 1024 * 1024


def why_not_mountable(*tools):
    """Why this process can't make and mount images, or None when it can."""
    if os.geteuid() != 0:
        return "needs root to mount file system images"
    for tool in ("mkfs.ext4", "e2fsck", "losetup", "mount", "umount") + tools:
        if not shutil.which(tool):
            return "needs %s" % tool
    return None


def make_ext4_image(path, size_mib):
    with open(path, "wb") as f:
        f.truncate(size_mib * MIB)
    # Inode tables and journal written now, not by a thread after the mount.
    subprocess.run(["mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0,nodiscard", path],
                   check=True)


def make_fat_image(path, size_mib):
    with open(path, "wb") as f:
        f.truncate(size_mib * MIB)
    subprocess.run(["mkfs.vfat", path], check=True, capture_output=True)


def make_exfat_image(path, size_mib):
    with open(path, "wb") as f:
        f.truncate(size_mib * MIB)
    subprocess.run(["mkfs.exfat", path], check=True, capture_output=True)


def make_ntfs_image(path, size_mib):
    with open(path, "wb") as f:
        f.truncate(size_mib * MIB)
    subprocess.run(["mkntfs", "-q", "-F", "-f", path], check=True, capture_output=True)


def _unmount(mountpoint):
    for _ in range(50):
        if subprocess.run(["umount", mountpoint], capture_output=True).returncode == 0:
            return
        if not os.path.ismount(mountpoint):
            return
        time.sleep(0.1)  # busy for a moment after a killed writer
    subprocess.run(["umount", "-l", mountpoint], capture_output=True)


@contextlib.contextmanager
def loop_device(image):
    """A loop device of its own over IMAGE, detached again; yields it. What
    is written to the device reaches IMAGE only once flushed or written
    back, as on a disk."""
    device = subprocess.run(["losetup", "--find", "--show", image], check=True, capture_output=True,
                            text=True).stdout.strip()
    try:
        yield device
    finally:
        subprocess.run(["losetup", "-d", device], capture_output=True)


@contextlib.contextmanager
def loop_mount(image, mountpoint, options="defaults"):
    """Mounts IMAGE at MOUNTPOINT through a loop device of its own; yields
    the device."""
    os.makedirs(mountpoint, exist_ok=True)
    with loop_device(image) as device:
        subprocess.run(["mount", "-t", "ext4", "-o", options, device, mountpoint], check=True)
        try:
            yield device
        finally:
            _unmount(mountpoint)


@contextlib.contextmanager
def fuse_mount(command, mountpoint):
    """Mounts a FUSE file system at MOUNTPOINT by COMMAND (which names it)."""
    os.makedirs(mountpoint, exist_ok=True)
    subprocess.run(command, check=True, capture_output=True)
    try:
        yield
    finally:
        _unmount(mountpoint)


def fuse2fs_mount(image, mountpoint):
    """An ext4 image seen through FUSE: no unnamed temporary files and no
    rename that refuses to replace, but hard links."""
    return fuse_mount(["fuse2fs", image, mountpoint, "-o", "fakeroot"], mountpoint)


def fusefat_mount(image, mountpoint):
    """A FAT image seen through FUSE: no unnamed temporary files, no rename
    that refuses to replace, and no hard links."""
    return fuse_mount(["fusefat", "-o", "rw+", image, mountpoint], mountpoint)


@contextlib.contextmanager
def _fuse_on_loop_device(command, image, mountpoint):
    """Mounts IMAGE by COMMAND (ending with the device to serve and
    MOUNTPOINT, filled in) through a loop device of its own."""
    with loop_device(image) as device:
        with fuse_mount(command + [device, mountpoint], mountpoint):
            yield


def exfat_fuse_mount(image, mountpoint, options="rw"):
    """An exFAT image seen through FUSE (exfat-fuse, which serves only a
    block device), as many systems mount a USB drive: no unnamed temporary
    files, no hard links."""
    return _fuse_on_loop_device(["mount.exfat-fuse", "-o", options], image, mountpoint)


def ntfs_3g_mount(image, mountpoint, options="rw"):
    """An NTFS image seen through FUSE (ntfs-3g) on a loop device, as many
    systems mount an NTFS drive: no unnamed temporary files, hard links."""
    return _fuse_on_loop_device(["ntfs-3g", "-o", options], image, mountpoint)


def fuse2fs_device_mount(image, mountpoint):
    """An ext4 image seen through fuse2fs on a loop device, as a drive."""
    return _fuse_on_loop_device(["fuse2fs", "-o", "fakeroot"], image, mountpoint)


FUSE_DAEMONS = ("fuse2fs", "mount.exfat-fuse", "exfat-fuse", "ntfs-3g")


def fuse_daemon_of(mountpoint, daemons=FUSE_DAEMONS):
    """The process id of the FUSE daemon (one of DAEMONS, by program name)
    serving MOUNTPOINT, or None."""
    target = os.path.realpath(mountpoint)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = [w.decode(errors="replace") for w in f.read().split(b"\0") if w]
        except OSError:
            continue
        if words and os.path.basename(words[0]) in daemons \
                and any(os.path.realpath(w) == target for w in words[1:] if w.startswith("/")):
            return int(pid)
    return None

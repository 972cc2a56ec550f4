"""The Debian package of zorvane-file (tools/release/make-deb.sh): lintian's
verdict (no error, no warning), what it holds, and the whole life of it on a
clean Debian 12 root (tools/release/debian-root.sh): `apt-get install` of
the file, `zorvane-file --version`, filing a folder of photos, then
`apt-get remove` and `purge` (with `--autoremove`, which takes the
libraries it brought, libssl3) leaving nothing of it behind.

The clean root needs root and Debian's mirror the first time; where it
cannot be made, that test is skipped and says why.

Usage: test_deb.py PACKAGE.deb [unittest arguments...]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import exif_jpeg
import path_argument_main

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

DEB = None  # set from the command line

PROGRAM_FILES = [
    "usr/bin/zorvane-file",
    "usr/share/bash-completion/completions/zorvane-file",
    "usr/share/doc/zorvane-file/changelog.Debian.gz",
    "usr/share/doc/zorvane-file/copyright",
    "usr/share/lintian/overrides/zorvane-file",
    "usr/share/man/man1/zorvane-file.1.gz",
    "usr/share/zsh/vendor-completions/_zorvane-file",
]
# What apt and dpkg keep about the root's packages, and their logs: the
# only places an install and purge may leave changed.
PACKAGE_STATE = ("var/lib/dpkg", "var/lib/apt", "var/cache/apt", "var/cache/debconf", "var/log")
# The test's own files in the root: the package and the photos.
SCRATCH = "tmp/zorvane-test"


def version_record():
    with open(os.path.join(ROOT, "res", "version.h")) as f:
        text = f.read()
    return ".".join(re.search(r"(?m)^#define ZORVANE_VERSION_%s (\d+)$" % part, text).group(1)
                    for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))


def skip(reason):
    """Skips a test class, saying why on standard error as well, where the
    test command's log shows it."""
    print("test_deb: SKIPPED: " + reason, file=sys.stderr)
    raise unittest.SkipTest(reason)


def field(name):
    return subprocess.run(["dpkg-deb", "--field", DEB, name], capture_output=True, text=True,
                          check=True).stdout.strip()


class PackageTest(unittest.TestCase):
    def test_lintian_reports_no_error_and_no_warning(self):
        if not shutil.which("lintian"):
            skip("lintian is not installed (tools/setup.sh --tests)")
        result = subprocess.run(["lintian", "--display-info", "--pedantic", "--tag-display-limit", "0", DEB],
                                capture_output=True, text=True)
        tags = [line for line in result.stdout.splitlines() if re.match(r"[A-Z]: ", line)]
        self.assertEqual([t for t in tags if t[0] in "EW"], [], result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_it_holds_the_program_its_manual_completion_and_docs_all_root_s(self):
        listing = subprocess.run(["dpkg-deb", "--contents", DEB], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        files = sorted(line.split()[-1][2:] for line in listing if line.startswith("-"))
        self.assertEqual(files, PROGRAM_FILES)
        for line in listing:
            mode, owner, path = line.split()[0], line.split()[1], line.split()[-1]
            expected = "-rwxr-xr-x" if path == "./usr/bin/zorvane-file" else \
                "drwxr-xr-x" if path.endswith("/") else "-rw-r--r--"
            self.assertEqual((mode, owner), (expected, "root/root"), line)

    def test_its_version_is_the_version_record_s_and_depends_come_from_the_libraries(self):
        self.assertEqual(field("Version"), version_record() + "-1")
        self.assertEqual(os.path.basename(DEB), "zorvane-file_%s-1_%s.deb" % (version_record(), field("Architecture")))
        depends = field("Depends")
        # dpkg-shlibdeps names each library's package with the least version
        # of the symbols the program uses.
        for library in ("libc6", "libstdc++6", "libgcc-s1", "libssl3"):
            self.assertRegex(depends, r"(^|, )%s \(>= [\d.]+\)" % re.escape(library))


class CleanRoot:
    """A copy of the cached clean root, with /proc mounted, for one test
    class; unmounted and removed however the tests end."""

    def __init__(self, test_class):
        made = subprocess.run([os.path.join(ROOT, "tools", "release", "debian-root.sh")], capture_output=True,
                              text=True)
        sys.stderr.write(made.stderr)  # how long making it took, or why it could not be made
        if made.returncode == 77:
            skip("no clean Debian root on this machine: " + made.stderr.strip().splitlines()[-1])
        if made.returncode != 0:
            raise AssertionError("making the clean Debian root failed: " + made.stderr)
        self.path = tempfile.mkdtemp(prefix="zorvane-deb-root-", dir="/var/tmp")
        test_class.addClassCleanup(self.remove)
        subprocess.run(["cp", "-a", made.stdout.strip() + "/.", self.path], check=True)
        subprocess.run(["mount", "-t", "proc", "proc", os.path.join(self.path, "proc")], check=True)

    def remove(self):
        proc = os.path.join(self.path, "proc")
        if os.path.ismount(proc):
            subprocess.run(["umount", proc], check=True)
        if not os.path.ismount(proc):  # never remove through a mount
            shutil.rmtree(self.path, True)

    def run(self, command, check=True):
        """Runs a shell command in the root, as root in a fresh environment,
        and prints it and its output."""
        result = subprocess.run(
            ["chroot", self.path, "env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
             "LC_ALL=C.UTF-8", "DEBIAN_FRONTEND=noninteractive", "sh", "-c", command],
            capture_output=True, text=True, timeout=600)
        print("# " + command, file=sys.stderr)
        for line in (result.stdout + result.stderr).splitlines():
            print("  " + line, file=sys.stderr)
        if check and result.returncode != 0:
            raise AssertionError("%r exited %d in the clean root" % (command, result.returncode))
        return result

    def files(self):
        """Every path in the root but /proc, the package state and the
        test's own."""
        found = set()
        for folder, dirs, names in os.walk(self.path):
            relative = os.path.relpath(folder, self.path)
            dirs[:] = [d for d in dirs if os.path.normpath(os.path.join(relative, d)) not in
                       ("proc", SCRATCH) + PACKAGE_STATE]
            found.update(os.path.normpath(os.path.join(relative, n)) for n in dirs + names)
        return found


class InstallRunRemoveTest(unittest.TestCase):
    """One life of the package, step by step in order."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            skip("no clean Debian root: installing into one needs root (chroot, mount)")
        cls.root = CleanRoot(cls)

    def test_install_run_and_remove_leave_the_root_as_it_was(self):
        root = self.root
        before = root.files()
        os.makedirs(os.path.join(root.path, SCRATCH))
        shutil.copy(DEB, os.path.join(root.path, SCRATCH))
        apt = "apt-get -y -o Dpkg::Use-Pty=0 "
        install = apt + "install /%s/%s" % (SCRATCH, os.path.basename(DEB))
        installed = root.run(install)
        self.assertIn("Setting up zorvane-file (%s)" % field("Version"), installed.stdout)
        # What the root gained is seen, so that its loss below is too.
        self.assertTrue(set(PROGRAM_FILES) <= root.files() - before, root.files() - before)

        version = root.run("zorvane-file --version").stdout
        self.assertEqual(version, "zorvane-file %s\n" % version_record())

        work = os.path.join(root.path, SCRATCH, "work")
        card = os.path.join(work, "card")
        os.makedirs(card)
        photos = {"IMG_1.JPG": ("2013:07:05 09:08:07", "2013/07/05/20130705-090807-00.jpg"),
                  "IMG_2.jpg": ("2013:07:05 09:08:07", "2013/07/05/20130705-090807-01.jpg"),
                  "DSC_3.jpeg": ("2019:12:31 23:59:59", "2019/12/31/20191231-235959-00.jpg")}
        for name, (date, _) in photos.items():
            with open(os.path.join(card, name), "wb") as f:
                f.write(exif_jpeg.photo(date, name.encode() * 50))
        with open(os.path.join(card, "notes.txt"), "w") as f:
            f.write("not a photo")
        filed = root.run("cd /%s/work && zorvane-file card" % SCRATCH).stdout
        self.assertRegex(filed, r"4 seen, 3 filed, 0 already held, 1 passed over")
        for name, (_, archived) in photos.items():
            with open(os.path.join(card, name), "rb") as a, \
                    open(os.path.join(work, "photo", archived), "rb") as b:
                self.assertEqual(a.read(), b.read(), archived)

        root.run(apt + "remove --autoremove zorvane-file")
        self.assertEqual(sorted(root.files() - before), [], "left behind by apt-get remove")
        self.assertFalse(self.installed())
        # Installed again, then purged.
        root.run(install)
        self.assertTrue(self.installed())
        root.run(apt + "purge --autoremove zorvane-file")
        self.assertFalse(self.installed())
        self.assertEqual(sorted(root.files() ^ before), [], "changed by installing, filing and purging")

    def installed(self):
        status = self.root.run("dpkg-query --show --showformat='${db:Status-Abbrev}' zorvane-file", check=False)
        return status.stdout.startswith("ii")


if __name__ == "__main__":
    path_argument_main.run(__doc__, lambda path: globals().update(DEB=path))

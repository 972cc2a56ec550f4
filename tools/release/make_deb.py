#!/usr/bin/python3
"""Builds the Debian package of zorvane-file from a release build:
OUT/zorvane-file_VERSION-1_ARCH.deb.

The tree is what `cmake --install --prefix /usr` puts there, laid out as
Debian wants it: the program stripped as dh_strip strips, the manual page
compressed (gzip -9n), zsh's completion among the packages' ones, and
/usr/share/doc/zorvane-file with the copyright and changelog.Debian.gz,
and lintian's overrides (packaging/deb/lintian-overrides says why).
Depends comes from dpkg-shlibdeps. Every file is root's (dpkg-deb
--root-owner-group), with fixed modes and times no later than
SOURCE_DATE_EPOCH's time (by default that of the source's last commit), so
that the same sources give the same package.

Usage: make_deb.py --version V --build RELEASE_BUILD_DIR --out DIR
"""

import argparse
import email.utils
import glob
import hashlib
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PACKAGING = os.path.join(ROOT, "packaging", "deb")
PACKAGE = "zorvane-file"
# The package's own revision, after the program's version.
DEBIAN_REVISION = "1"


def source_date_epoch():
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    result = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True)
    return int(result.stdout) if result.returncode == 0 and result.stdout.strip() else 0


def template(name, **values):
    with open(os.path.join(PACKAGING, name), encoding="utf-8") as f:
        text = f.read()
    for key, value in values.items():
        text = text.replace("@%s@" % key, value)
    return text


def install_tree(build, stage):
    subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, DESTDIR=stage))
    # Debian's zsh reads packages' completions from vendor-completions;
    # site-functions is left to the machine's administrator.
    zsh = os.path.join(stage, "usr", "share", "zsh")
    os.rename(os.path.join(zsh, "site-functions"), os.path.join(zsh, "vendor-completions"))
    subprocess.run(["strip", "--remove-section=.comment", "--remove-section=.note", "--strip-unneeded",
                    os.path.join(stage, "usr", "bin", PACKAGE)], check=True)
    subprocess.run(["gzip", "-9n", os.path.join(stage, "usr", "share", "man", "man1", PACKAGE + ".1")], check=True)


def add_docs(stage, version, upstream_version, epoch):
    docs = os.path.join(stage, "usr", "share", "doc", PACKAGE)
    os.makedirs(docs)
    shutil.copy(os.path.join(PACKAGING, "copyright"), os.path.join(docs, "copyright"))
    overrides = os.path.join(stage, "usr", "share", "lintian", "overrides")
    os.makedirs(overrides)
    shutil.copy(os.path.join(PACKAGING, "lintian-overrides"), os.path.join(overrides, PACKAGE))
    changelog = os.path.join(docs, "changelog.Debian")
    with open(changelog, "w", encoding="utf-8") as f:
        f.write(template("changelog.in", VERSION=version, UPSTREAM_VERSION=upstream_version,
                         DATE=email.utils.formatdate(epoch, usegmt=False)))
    subprocess.run(["gzip", "-9n", changelog], check=True)


def shlib_depends(stage):
    """dpkg-shlibdeps' Depends for the program: it reads the package's
    names from a debian/control, so it runs in a scratch source tree."""
    with tempfile.TemporaryDirectory(prefix="zorvane-shlibdeps-") as scratch:
        os.makedirs(os.path.join(scratch, "debian"))
        with open(os.path.join(scratch, "debian", "control"), "w") as f:
            f.write("Source: zorvane\n\nPackage: %s\nArchitecture: any\n" % PACKAGE)
        result = subprocess.run(["dpkg-shlibdeps", "-O", os.path.join(stage, "usr", "bin", PACKAGE)],
                                cwd=scratch, check=True, capture_output=True, text=True)
    for line in result.stdout.splitlines():
        if line.startswith("shlibs:Depends="):
            return line.split("=", 1)[1]
    raise SystemExit("make_deb: dpkg-shlibdeps gave no Depends: " + result.stdout + result.stderr)


def fix_modes_and_times(stage, epoch):
    """Folders 755, files 644, programs 755; every time the epoch's."""
    os.chmod(stage, 0o755)
    for folder, dirs, files in os.walk(stage):
        for name in dirs:
            os.chmod(os.path.join(folder, name), 0o755)
        for name in files:
            path = os.path.join(folder, name)
            os.chmod(path, 0o755 if os.path.relpath(folder, stage) == "usr/bin" else 0o644)
    for folder, dirs, files in os.walk(stage):
        for name in dirs + files:
            os.utime(os.path.join(folder, name), (epoch, epoch), follow_symlinks=False)
    os.utime(stage, (epoch, epoch))


def md5sums(stage):
    """DEBIAN/md5sums' text: every file's digest, by path from the root."""
    lines = []
    for folder, dirs, files in os.walk(stage):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                lines.append("%s  %s\n" % (hashlib.md5(f.read()).hexdigest(), os.path.relpath(path, stage)))
    return "".join(lines)


def installed_size_kib(stage):
    """Installed-Size as dpkg-gencontrol counts it: each file's size in KiB
    rounded up, and 1 for every other entry."""
    total = 0
    for folder, dirs, files in os.walk(stage):
        total += len(dirs)
        total += sum(-(-os.lstat(os.path.join(folder, name)).st_size // 1024) for name in files)
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True, help="the program's version (the version record's)")
    parser.add_argument("--build", required=True, help="the release build folder")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    version = "%s-%s" % (args.version, DEBIAN_REVISION)
    architecture = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                                  text=True).stdout.strip()
    epoch = source_date_epoch()
    os.makedirs(args.out, exist_ok=True)
    for old in glob.glob(os.path.join(args.out, PACKAGE + "_*.deb")):
        os.remove(old)
    deb = os.path.join(args.out, "%s_%s_%s.deb" % (PACKAGE, version, architecture))

    with tempfile.TemporaryDirectory(prefix="zorvane-deb-") as scratch:
        stage = os.path.join(scratch, PACKAGE)
        install_tree(args.build, stage)
        add_docs(stage, version, args.version, epoch)
        depends = shlib_depends(stage)
        fix_modes_and_times(stage, epoch)
        control = template("control.in", VERSION=version, ARCHITECTURE=architecture, DEPENDS=depends,
                           INSTALLED_SIZE=str(installed_size_kib(stage)))
        sums = md5sums(stage)
        os.makedirs(os.path.join(stage, "DEBIAN"))
        with open(os.path.join(stage, "DEBIAN", "control"), "w", encoding="utf-8") as f:
            f.write(control)
        with open(os.path.join(stage, "DEBIAN", "md5sums"), "w", encoding="utf-8") as f:
            f.write(sums)
        fix_modes_and_times(os.path.join(stage, "DEBIAN"), epoch)
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zxz", "--build", stage, deb], check=True,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)))
    print(deb)


if __name__ == "__main__":
    main()

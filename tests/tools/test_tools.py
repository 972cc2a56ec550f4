"""The set-up, run and Wine scripts, run for real: README's commands need no
sudo where you are root, the scripts call sudo only when not root, running
installs none of what only the tests need, the two commands print their
usage when asked, the headless run returns once the filing ends even when a
file fails, and Wine is run with the loader this machine can execute.

Usage: test_tools.py [unittest arguments...]
The headless run's own test needs ZORVANE_EXE (a built Zorvane.exe) and an X
display; the Windows builds' CTest runs it as tools_run_headless.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOLS = os.path.join(ROOT, "tools")
WINE_TOOLS = os.path.join(TOOLS, "wine")
RUN_HEADLESS = os.path.join(TOOLS, "display", "run_headless.py")
IS_ROOT = os.geteuid() == 0

import run_headless


def write_script(path, text):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + text)
    os.chmod(path, 0o755)


class TempCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zorvane-tools-")
        os.chmod(self.dir, 0o755)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def fake_sudo(self):
        """A sudo first on PATH that only notes how it was called; the PATH."""
        os.makedirs(self.path("bin"))
        write_script(self.path("bin", "sudo"), 'echo "$*" >> "%s"\nexit 97\n' % self.path("sudo.log"))
        self.clear_sudo_log()
        return self.path("bin") + ":" + os.environ["PATH"]

    def clear_sudo_log(self):
        # Writable by the unprivileged user that a case runs as.
        with open(self.path("sudo.log"), "w"):
            pass
        os.chmod(self.path("sudo.log"), 0o666)

    def sudo_calls(self):
        with open(self.path("sudo.log")) as f:
            return f.read().splitlines()


class RootTest(TempCase):
    def test_readme_commands_do_not_use_sudo(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            commands = [line.strip() for line in f if line.startswith("    ") and "tools/" in line]
        self.assertTrue(any("tools/test.sh" in c for c in commands))
        self.assertTrue(any("tools/run.sh" in c for c in commands))
        for command in commands:
            self.assertNotRegex(command, r"\bsudo\b")

    @unittest.skipUnless(IS_ROOT, "needs root")
    def test_as_root_runs_directly_as_root_and_through_sudo_otherwise(self):
        path = self.fake_sudo()
        cases = [  # the user that runs it, what it should run as, sudo's calls
            ([], "0", []),
            (["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"], None, ["id -u"]),
        ]
        for user, ran_as, calls in cases:
            with self.subTest(user=user):
                self.clear_sudo_log()
                result = subprocess.run(user + [os.path.join(TOOLS, "as-root.sh"), "id", "-u"],
                                        env=dict(os.environ, PATH=path), capture_output=True, text=True)
                if ran_as is None:
                    self.assertEqual(result.returncode, 97)  # sudo's own status
                else:
                    self.assertEqual((result.returncode, result.stdout.strip()), (0, ran_as), result.stderr)
                self.assertEqual(self.sudo_calls(), calls)

    @unittest.skipUnless(IS_ROOT, "needs root")
    def test_setup_as_root_never_calls_sudo(self):
        result = subprocess.run(["bash", os.path.join(TOOLS, "setup.sh"), "--tests"],
                                env=dict(os.environ, PATH=self.fake_sudo()), capture_output=True, text=True,
                                timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.sudo_calls(), [])


class UsageTest(TempCase):
    """-h and --help print the usage and start nothing; an argument the
    command does not take is a usage error."""

    def test_help_prints_the_usage_and_runs_nothing(self):
        os.makedirs(self.path("bin"))
        log = self.path("ran.log")
        # Whatever a run would start first, set up, build or Wine, notes it.
        for name in ("apt-get", "dpkg-query", "dpkg", "sudo", "cmake", "wine", "Xvfb"):
            write_script(self.path("bin", name), 'echo "%s $*" >> "%s"\nexit 1\n' % (name, log))
        env = dict(os.environ, PATH=self.path("bin") + ":" + os.environ["PATH"])
        cases = [  # the script and its arguments, the exit status
            (["run.sh", "--help"], 0),
            (["run.sh", "-h"], 0),
            (["run.sh", "photos", "--help"], 0),
            (["test.sh", "--help"], 0),
            (["test.sh", "-h"], 0),
            (["run.sh", "--archive"], 2),
            (["test.sh", "photos"], 2),
        ]
        for (script, *args), status in cases:
            with self.subTest(script=script, args=args):
                result = subprocess.run(["bash", os.path.join(TOOLS, script), *args], env=env,
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, status, result.stderr)
                if status == 0:
                    self.assertTrue(result.stdout.startswith("Usage: tools/" + script), result.stdout)
                else:
                    self.assertIn("Usage: tools/" + script, result.stderr)
                self.assertFalse(os.path.exists(log), "it started a run")


class HeadlessWaitTest(unittest.TestCase):
    """The headless run's test for the filing's end, on the red pixels of the
    window: the status line back at its idle text, with or without the note
    that a batch with files not filed leaves below it."""

    IDLE = frozenset((x, y) for x in range(40, 170, 3) for y in range(40, 53))
    PROCESSING = frozenset((x, y) for x in range(40, 150, 2) for y in range(41, 53))
    NOTE = frozenset((x, y) for x in range(40, 200, 2) for y in range(57, 70))

    def test_the_filing_is_over_when_the_status_line_is_idle_whatever_stands_below(self):
        cases = [  # what the window shows, whether the filing is over
            (self.IDLE, True),
            (self.IDLE | self.NOTE, True),
            (self.PROCESSING, False),
            (self.PROCESSING | self.NOTE, False),
            (frozenset(p for p in self.IDLE if p[0] < 100), False),  # the idle text half drawn
        ]
        for shown, over in cases:
            with self.subTest(pixels=len(shown), over=over):
                self.assertEqual(run_headless.filing_over(shown, self.IDLE), over)


@unittest.skipUnless(os.environ.get("ZORVANE_EXE") and os.environ.get("DISPLAY"),
                     "needs ZORVANE_EXE and an X display")
class RunHeadlessTest(TempCase):
    def test_a_run_in_which_a_file_fails_returns_once_the_filing_ends(self):
        run_folder = Path(self.path("run"))
        run_folder.mkdir()
        shutil.copy2(os.environ["ZORVANE_EXE"], run_folder / "Zorvane.exe")
        paths = run_headless.make_samples(Path(self.path("samples")))
        # A name longer than the program takes: it fails, and the window
        # shows a note below the status line once the filing ends.
        long_folder = Path(self.path("long"))
        while len(str(long_folder)) < 300:
            long_folder = long_folder / "long folder name long folder name"
        long_folder.mkdir(parents=True)
        shutil.copy2(paths[1], long_folder / "IMG_0001.JPG")
        result = subprocess.run([sys.executable, RUN_HEADLESS, str(run_folder), *map(str, paths), str(long_folder)],
                                capture_output=True, text=True, timeout=900)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("run: dropped 4 path(s)", result.stdout)
        self.assertIn("run: filing over", result.stdout)
        self.assertIn("run: a note below the status line", result.stdout)
        self.assertIn("run: Zorvane ended with exit code 0", result.stdout)
        # Six sample photos, one of them a copy of another.
        filed = [p for p in (run_folder / "photo").rglob("*") if p.is_file()]
        self.assertEqual(len(filed), 5, filed)


# What only the tests need: running must never wait for these.
TEST_ONLY_PACKAGES = {
    "clang", "libclang-rt-14-dev", "llvm", "libimage-exiftool-perl", "gnuplot-nox", "time",
    "strace", "fuse2fs", "fusefat", "dosfstools", "exfat-fuse", "exfatprogs", "ntfs-3g",
    "libheif-examples", "ffmpeg", "golang-github-rwcarlsen-goexif-dev",
    "qemu-system-x86", "qemu-utils", "qemu-user-static", "debootstrap",
    "lintian", "bash-completion", "zsh",
}
# What running needs on any machine: the build (groff for the release
# archive's manual), the Debian package, MinGW, Wine, the display, the drop
# and the fonts.
RUN_NEEDS = {
    "cmake", "ninja-build", "g++", "googletest", "groff-base", "dpkg-dev", "g++-mingw-w64-i686-posix",
    "g++-mingw-w64-x86-64-posix", "wine", "wine64", "xvfb", "xdotool", "python3-xlib",
    "imagemagick", "locales", "fonts-ipafont-gothic", "fonts-liberation",
}
I386_MACHINE = {"qemu-system-x86", "qemu-utils", "qemu-user-static", "debootstrap"}


class SetupPackagesTest(TempCase):
    """setup.sh on a machine where nothing is installed, with apt, dpkg and
    the compiler of the 32-bit probe stood in for: what it asks apt for."""

    def installed(self, args, runs_32_bit):
        case = tempfile.mkdtemp(dir=self.dir)
        bin_dir, tmp, apt_log = (os.path.join(case, name) for name in ("bin", "tmp", "apt.log"))
        os.makedirs(bin_dir)
        os.makedirs(tmp)
        fakes = {
            "dpkg-query": "exit 1\n",
            "apt-get": 'echo "$*" >> "%s"\n' % apt_log,
            "dpkg": '[ "$1" = --print-foreign-architectures ] && echo i386\nexit 0\n',
            "locale": "echo ja_JP.utf8\n",
            "sudo": 'exec "$@"\n',
            # The probe that tools/wine/wine-arch.sh builds: one that runs, or none.
            "gcc": ('while [ $# -gt 0 ]; do [ "$1" = -o ] && out="$2"; shift; done\n'
                    'printf "#!/bin/sh\\nexit 0\\n" > "$out" && chmod +x "$out"\n'
                    if runs_32_bit else "exit 1\n"),
        }
        for name, text in fakes.items():
            write_script(os.path.join(bin_dir, name), text)
        env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"], TMPDIR=tmp)
        result = subprocess.run(["bash", os.path.join(TOOLS, "setup.sh"), *args], env=env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(apt_log) as f:
            calls = [line.split() for line in f]
        return {word for call in calls if "install" in call
                for word in call if word != "install" and not word.startswith("-")}

    def test_running_installs_none_of_what_only_the_tests_need(self):
        cases = [  # setup's arguments, whether the machine runs 32-bit code, what it must install
            ([], True, RUN_NEEDS | {"wine32:i386"}),
            ([], False, RUN_NEEDS),
            (["--tests"], True, RUN_NEEDS | {"wine32:i386"} | (TEST_ONLY_PACKAGES - I386_MACHINE)),
            (["--tests"], False, RUN_NEEDS | TEST_ONLY_PACKAGES),
        ]
        for args, runs_32_bit, wanted in cases:
            with self.subTest(args=args, runs_32_bit=runs_32_bit):
                packages = self.installed(args, runs_32_bit)
                self.assertEqual(wanted - packages, set())
                if not args:
                    self.assertEqual(packages & TEST_ONLY_PACKAGES, set())
                if not runs_32_bit:
                    self.assertNotIn("wine32:i386", packages)


def machine_runs_32_bit_code():
    return subprocess.run([os.path.join(WINE_TOOLS, "wine-arch.sh")], capture_output=True,
                          text=True).stdout.strip() == "win32"


@unittest.skipIf(machine_runs_32_bit_code(), "this machine runs 32-bit code: any loader works")
@unittest.skipUnless(os.access("/usr/lib/wine/wine64", os.X_OK), "no 64-bit Wine loader")
class WineLoaderTest(TempCase):
    def test_the_tools_run_the_64_bit_loader_where_a_32_bit_one_is_installed(self):
        # The loaders as Debian lays them out with wine32 installed, the
        # 32-bit one failing as it does on a machine without 32-bit execution.
        os.makedirs(self.path("lib"))
        write_script(self.path("lib", "wine"), 'echo "$*" >> "%s"\nexit 126\n' % self.path("wine32.log"))
        os.symlink("/usr/lib/wine/wine64", self.path("lib", "wine64"))
        env = dict(os.environ, ZORVANE_WINE_DIR=self.path("lib"), WINEPREFIX=self.path("prefix"))

        result = subprocess.run([os.path.join(WINE_TOOLS, "wine-run.sh"), "--version"], env=env,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"^wine-\d")
        self.assertFalse(os.path.exists(self.path("wine32.log")), "the 32-bit loader was run")

        # Every Wine command the scripts use resolves to the 64-bit loader.
        probe = ('source "%s"; echo "$WINELOADER"; command -v wine; command -v wineboot'
                 % os.path.join(WINE_TOOLS, "wine-env.sh"))
        result = subprocess.run(["bash", "-c", probe], env=env, capture_output=True, text=True)
        loader, wine, wineboot = result.stdout.split()
        self.assertEqual(loader, self.path("lib", "wine64"))
        self.assertEqual((wine, wineboot), tuple(os.path.join(WINE_TOOLS, "wine64-loader", name)
                                                 for name in ("wine", "wineboot")))


if __name__ == "__main__":
    unittest.main()

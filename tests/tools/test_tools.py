"""The set-up and Wine scripts, run for real: README's commands need no sudo
where you are root, the scripts call sudo only when not root, running
installs none of what only the tests need, and Wine is run with the loader
this machine can execute.

Usage: test_tools.py [unittest arguments...]
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOLS = os.path.join(ROOT, "tools")
WINE_TOOLS = os.path.join(TOOLS, "wine")
IS_ROOT = os.geteuid() == 0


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


# What only the tests need: running must never wait for these.
TEST_ONLY_PACKAGES = {
    "clang", "libclang-rt-14-dev", "llvm", "libimage-exiftool-perl", "gnuplot-nox", "time",
    "strace", "groff-base", "fuse2fs", "fusefat", "dosfstools",
    "libheif-examples", "ffmpeg", "golang-github-rwcarlsen-goexif-dev",
    "qemu-system-x86", "qemu-utils", "qemu-user-static", "debootstrap",
    "lintian", "bash-completion", "zsh",
}
# What running needs on any machine: the build and the Debian package, MinGW,
# Wine, the display, the drop and the fonts.
RUN_NEEDS = {
    "cmake", "ninja-build", "g++", "googletest", "dpkg-dev", "g++-mingw-w64-i686-posix",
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

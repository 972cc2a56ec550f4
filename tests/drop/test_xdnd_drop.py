#!/usr/bin/python3
"""A real XDND drop from tools/display/xdnd_drop.py onto a real Wine window: the probe
program must read exactly the dropped paths, as Windows paths, in order.

Usage: test_xdnd_drop.py PROBE_EXE ARTIFACT_DIR
Runs on an X display with Wine set up (tools/wine/wine-tests.sh), under a Japanese
locale so that the probe's ANSI code page holds Japanese names."""
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from wine_session import REPO_ROOT, WineProgram, screenshot, windows_path
import xdnd_drop

PROBE_TITLE = "drop probe"
PROBE_STRIP_HEIGHT = 40  # the probe's bottom strip that refuses drops
PROBE_EXE = None
ARTIFACTS = None


def read_drops(log_path):
    """The probe's log as a list of drops: ((x, y), [names]). A drop that
    the probe is still writing is left out."""
    data = log_path.read_bytes()
    # Only whole lines: no cp932 trail byte is a newline.
    lines = data[:data.rfind(b"\n") + 1].decode("cp932").split("\n")[:-1]
    drops = []
    at = 0
    while at < len(lines):
        word, count, x, y = lines[at].split(" ")
        assert word == "drop", lines[at]
        names = lines[at + 1:at + 1 + int(count)]
        if len(names) < int(count):
            break
        drops.append(((int(x), int(y)), names))
        at += 1 + int(count)
    return drops


class XdndDropOntoWineTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="zorvane-drop-")
        root = Path(cls.temp.name)
        cls.log = root / "probe.log"
        cls.files = {}
        for name in ("plain.jpg", "with space.jpg", "写真 2024.jpg", "100% #1 +a&b=c.jpg"):
            cls.files[name] = root / name
            cls.files[name].write_bytes(b"\xff\xd8\xff\xd9")
        for name in ("a folder", "フォルダ"):
            cls.files[name] = root / name
            cls.files[name].mkdir()
        cls.probe = WineProgram(PROBE_EXE, [windows_path(cls.log), 150], PROBE_TITLE,
                                root / "probe-output.txt")
        cls.probe.start()

    @classmethod
    def tearDownClass(cls):
        exit_code = cls.probe.close()
        cls.temp.cleanup()
        if exit_code != 0:
            raise AssertionError(f"the probe ended with {exit_code}, not 0 "
                                 "(None: it had to be killed)")

    def drop(self, names, **options):
        """Drops the named fixtures onto the probe; returns the tool's result
        and what the probe read from the drop."""
        before = len(read_drops(self.log))
        result = xdnd_drop.drop_files([self.files[n] for n in names],
                                      window=self.probe.window.id, **options)
        return result, self.wait_for_drop(before)

    def wait_for_drop(self, index, timeout=10.0):
        """The probe posts WM_DROPFILES to itself; its log follows shortly."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            drops = read_drops(self.log)
            if len(drops) > index:
                self.assertEqual(len(drops), index + 1, "one drop logged more than once")
                return drops[index]
            time.sleep(0.05)
        self.fail(f"the probe logged no drop number {index + 1} within {timeout:g} s")

    def test_paths_arrive_whole_and_in_drop_order(self):
        cases = [
            ("files and folders, types in the message",
             ["plain.jpg", "with space.jpg", "写真 2024.jpg", "a folder", "フォルダ"],
             xdnd_drop.DEFAULT_TYPES),
            ("reserved URI characters, order reversed, types in XdndTypeList",
             ["フォルダ", "100% #1 +a&b=c.jpg", "a folder", "plain.jpg"],
             ("text/uri-list", "text/plain", "text/plain;charset=utf-8",
              "UTF8_STRING", "text/x-moz-url")),
        ]
        for label, names, types in cases:
            with self.subTest(label):
                result, (_, received) = self.drop(names, types=types)
                expected = [windows_path(self.files[n]) for n in names]
                self.assertEqual(received, expected)
                self.assertEqual(result.action, "XdndActionCopy")
                self.assertIn("text/uri-list", result.served)
                print(f"{label}: {result.seconds * 1000:.0f} ms, target {result.target:#x}, "
                      f"served {', '.join(result.served)}", file=sys.stderr)
        screenshot("drop_probe", ARTIFACTS)

    def test_drop_point_follows_the_pointer(self):
        points = [(30, 40), (230, 110)]
        logged = [self.drop(["plain.jpg"], point=p)[1][0] for p in points]
        # The probe reports client coordinates of its child window: the same
        # offset from the X window's coordinates for both drops.
        moved = (points[1][0] - points[0][0], points[1][1] - points[0][1])
        self.assertEqual((logged[1][0] - logged[0][0], logged[1][1] - logged[0][1]), moved)

    def test_window_that_does_not_accept_files_refuses(self):
        geometry = self.probe.window.get_geometry()
        before = len(read_drops(self.log))
        with self.assertRaisesRegex(xdnd_drop.DropError, "refused the drop"):
            xdnd_drop.drop_files([self.files["plain.jpg"]], window=self.probe.window.id,
                                 point=(geometry.width // 2,
                                        geometry.height - PROBE_STRIP_HEIGHT // 2),
                                 accept_wait=0.5)
        # The next accepted drop is the next one logged: the refused one left none.
        self.drop(["with space.jpg"])
        self.assertEqual(read_drops(self.log)[before][1],
                         [windows_path(self.files["with space.jpg"])])

    def test_command_line(self):
        tool = [sys.executable, str(REPO_ROOT / "tools" / "display" / "xdnd_drop.py")]
        centre = xdnd_drop.window_point(self.probe.display, self.probe.window)
        photo = str(self.files["写真 2024.jpg"])
        for where in (["--title", PROBE_TITLE], ["--at", *map(str, centre)]):
            with self.subTest(where[0]):
                before = len(read_drops(self.log))
                run = subprocess.run(tool + where + [photo],
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(self.wait_for_drop(before)[1], [windows_path(photo)])

        # The far screen corner, where no window is: a one-line refusal, status 1.
        screen = self.probe.display.screen()
        corner = (screen.width_in_pixels - 5, screen.height_in_pixels - 5)
        run = subprocess.run(tool + ["--at", *map(str, corner), str(self.files["plain.jpg"])],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr,
                         f"xdnd_drop: no XdndAware window under ({corner[0]}, {corner[1]})\n")


if __name__ == "__main__":
    PROBE_EXE, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)

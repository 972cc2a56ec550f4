"""Windows programs under Wine on the current X display, for tests that drive
their real windows: start one, find its X window, read its windows as
Windows sees them, real keys, clicks and drops, screenshots, and its end.

Windows are read with window_probe.exe (tests/app), a small Win32 program
run beside the program: X does not know styles, owners or child windows.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]
WINE_RUN = REPO_ROOT / "tools" / "wine" / "wine-run.sh"

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

import xdnd_drop

WS_MAXIMIZE = 0x01000000
WS_VISIBLE = 0x10000000
WS_CHILD = 0x40000000
WS_CAPTION = 0x00C00000
WS_EX_CLIENTEDGE = 0x00000200


def windows_path(unix_path):
    """The path a Windows program sees for a Unix path: Z: maps the root."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def main_on_display():
    """unittest.main() for a test file that drives windows, which needs an X
    display."""
    if not os.environ.get("DISPLAY"):
        sys.exit("the window tests need an X display (run them through tools/display/with-display.sh)")
    unittest.main(module="__main__", verbosity=2)


def wait_for(condition, what, timeout=30.0, interval=0.2):
    """condition()'s first true value; AssertionError after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} within {timeout:g} s")
        time.sleep(interval)


def artifacts_dir():
    folder = Path(os.environ.get("ZORVANE_ARTIFACTS", REPO_ROOT / "build" / "artifacts"))
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def screenshot(name, folder=None):
    """The whole screen (the windows and whatever covers them) as NAME.png in
    FOLDER, by default the artifacts folder; returns the file's path."""
    folder = Path(folder) if folder is not None else artifacts_dir()
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / f"{name}.png"
    subprocess.run(["import", "-window", "root", str(path)], check=True)
    return path


def red_pixels(display, left, top, width, height):
    """{(x, y)} of the red pixels in a rectangle of the screen."""
    image = display.screen().root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data  # 32 bits a pixel: blue, green, red, unused
    found = set()
    for y in range(height):
        row = y * width * 4
        for x in range(width):
            blue, green, red = data[row + 4 * x], data[row + 4 * x + 1], data[row + 4 * x + 2]
            if red >= 150 and green <= 100 and blue <= 100:
                found.add((left + x, top + y))
    return frozenset(found)


def press(*keys):
    """Real key presses (XTEST) to the window that has the focus."""
    subprocess.run(["xdotool", "key", "--delay", "120", *keys], check=True)


def click(x, y):
    """A real left click at screen position (x, y). The server takes the
    move before the click in any case; "mousemove --sync" would wait 15 s
    when the pointer is already there."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


def close_box_centre(window, probe):
    """The close box: the last button at the right end of the title bar."""
    left, top, right, bottom = window["title_bar"]
    return right - probe["caption_button_width"] // 2 - 1, (top + bottom) // 2


class WineProcess:
    """One Windows program under Wine, in its own process group (so that
    stopping it ends Wine's children too), its output going to LOG_PATH."""

    def __init__(self, exe, args, log_path, env=None):
        self.exe = Path(exe)
        self.log_path = Path(log_path)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([str(WINE_RUN), str(self.exe), *map(str, args)],
                                            stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, env=env,
                                            start_new_session=True)

    def log(self):
        return self.log_path.read_bytes().decode("utf-8", "replace").strip()

    def running(self):
        return self.process.poll() is None

    def wait_for_exit(self, timeout=30.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program still runs after {timeout:g} s") from None

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def wait_for_x_window(self, display, title, timeout=60.0):
        """The program's viewable X window titled TITLE, once it is shown."""
        def shown():
            if not self.running():
                raise RuntimeError(f"{self.exe.name} ended with {self.process.returncode} "
                                   f"before showing {title!r}: {self.log()}")
            return xdnd_drop.find_window_by_title(display, title)
        return wait_for(shown, f"window {title!r}", timeout, interval=0.1)


def ask_to_close(display, window):
    """Asks an X window to close as a window manager would (WM_DELETE_WINDOW)."""
    protocols = display.intern_atom("WM_PROTOCOLS")
    delete = display.intern_atom("WM_DELETE_WINDOW")
    window.send_event(xevent.ClientMessage(window=window, client_type=protocols,
                                           data=(32, [delete, 0, 0, 0, 0])), event_mask=0)
    display.flush()


class WineProgram:
    """One Windows program with one top-level window titled TITLE."""

    def __init__(self, exe, args, title, output_path):
        self.exe = exe
        self.args = args
        self.title = title
        self.output_path = Path(output_path)
        self.process = None
        self.window = None
        self.display = None

    def start(self, timeout=60.0):
        """Starts the program and waits until its window is on screen."""
        self.display = xdisplay.Display()
        self.process = WineProcess(self.exe, self.args, self.output_path)
        try:
            self.window = self.process.wait_for_x_window(self.display, self.title, timeout)
        except AssertionError:
            self.close()
            raise
        return self.window.id

    def output(self):
        return self.process.log()

    def close(self, timeout=15.0):
        """Asks the window to close and returns the exit code; ends the
        program's process group if it does not end in time, and returns
        None then."""
        if self.process is None:
            return None
        if self.window is not None and self.process.running():
            ask_to_close(self.display, self.window)
        try:
            return self.process.wait_for_exit(timeout)
        except AssertionError:
            self.process.kill()
            return None
        finally:
            self.display.close()
            self.process = None


class RunningProgram(WineProcess):
    """One private copy of ZORVANE_EXE (its archive goes beside it), started
    with ARGS in a folder of its own, under the Japanese ANSI code page (or
    the LOCALE given: Wine takes its code pages from it). PREPARE(folder),
    if given, runs before the program starts: to put something where its
    archive goes."""

    def __init__(self, args=(), prepare=None, locale="ja_JP.UTF-8"):
        exe = Path(os.environ["ZORVANE_EXE"])
        self.probe_exe = Path(os.environ.get("ZORVANE_WINDOW_PROBE", ""))
        self.folder = Path(tempfile.mkdtemp(prefix="zorvane-app-"))
        self.copy = self.folder / exe.name
        shutil.copy2(exe, self.copy)
        self.archive = self.folder / "photo"
        if prepare is not None:
            prepare(self.folder)
        super().__init__(self.copy, args, self.folder / "wine.log",
                         env=dict(os.environ, LC_ALL=locale))

    def probe(self):
        """{"windows": [...], metrics...}: the program's top-level windows."""
        # A probe started while Wine is still bringing up the display's
        # desktop has been seen to hang for good: it reads only, so try again.
        command = [str(WINE_RUN), str(self.probe_exe), windows_path(self.copy)]
        for attempt in range(3):
            try:
                result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                        timeout=30)
                return json.loads(result.stdout.decode("utf-8"))
            except subprocess.TimeoutExpired:
                print(f"window probe hung (attempt {attempt + 1}); trying again", file=sys.stderr)
        raise AssertionError("the window probe hung three times")

    def windows(self, **match):
        """The program's visible top-level windows whose fields equal MATCH."""
        return [w for w in self.probe()["windows"]
                if w["visible"] and all(w.get(k) == v for k, v in match.items())]

    def frame(self):
        """The main frame: the visible top-level window with a menu bar."""
        frames = self.windows(has_menu=True)
        return frames[0] if len(frames) == 1 else None

    def wait_for_frame(self, timeout=120.0):
        def shown():
            if not self.running():
                raise AssertionError(f"the program ended with {self.process.returncode} "
                                     f"before showing its frame: {self.log()}")
            return self.frame()
        return wait_for(shown, "main frame", timeout)

    def settled_frame(self, timeout=30.0):
        """The frame once its geometry reads the same twice in a row: start-up
        may still be moving it."""
        last = [None]

        def same_twice():
            frame = self.frame()
            key = frame and (frame["rect"], [child["rect"] for child in frame["children"]])
            settled = key is not None and key == last[0]
            last[0] = key
            return frame if settled else None
        return wait_for(same_twice, "frame holding still", timeout)

    def stop(self):
        """Ends the program if it still runs and removes its folder."""
        self.kill()
        shutil.rmtree(self.folder, ignore_errors=True)

"""A Windows program run under Wine on the current X display, for tests that
drive its real window: start it, find its X window, screenshot, close it."""
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO_ROOT / "tools"))

from Xlib import display as xdisplay  # noqa: E402
from Xlib.protocol import event as xevent  # noqa: E402

import xdnd_drop  # noqa: E402


def windows_path(unix_path):
    """The path Wine shows for a Unix path: the Z: drive maps the root."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def screenshot(png_path):
    """Saves the whole screen: the window and whatever covers it."""
    Path(png_path).parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["import", "-window", "root", str(png_path)], check=True)


class WineProgram:
    """One Windows program with one top-level window titled TITLE."""

    def __init__(self, exe, args, title, output_path):
        self.command = [str(REPO_ROOT / "tools" / "wine-run.sh"), str(exe), *map(str, args)]
        self.title = title
        self.output_path = Path(output_path)
        self.process = None
        self.window = None
        self.display = None

    def start(self, timeout=60.0):
        """Starts the program and waits until its window is on screen."""
        self.display = xdisplay.Display()
        with open(self.output_path, "wb") as output:
            # Its own process group: close() can end Wine's children with it.
            self.process = subprocess.Popen(self.command, stdin=subprocess.DEVNULL,
                                            stdout=output, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"{self.command[1]} ended with {self.process.returncode} "
                                   f"before showing {self.title!r}: {self.output()}")
            self.window = xdnd_drop.find_window_by_title(self.display, self.title)
            if self.window is not None:
                return self.window.id
            time.sleep(0.1)
        self.close()
        raise RuntimeError(f"no window {self.title!r} within {timeout:g} s")

    def output(self):
        return self.output_path.read_bytes().decode("utf-8", "replace").strip()

    def close(self, timeout=15.0):
        """Asks the window to close as a window manager would (WM_DELETE_WINDOW)
        and returns the exit code; ends the program's process group if it
        does not end in time, and returns None then."""
        if self.process is None:
            return None
        if self.window is not None and self.process.poll() is None:
            protocols = self.display.intern_atom("WM_PROTOCOLS")
            delete = self.display.intern_atom("WM_DELETE_WINDOW")
            message = xevent.ClientMessage(window=self.window, client_type=protocols,
                                           data=(32, [delete, 0, 0, 0, 0]))
            self.window.send_event(message, event_mask=0)
            self.display.flush()
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
            return None
        finally:
            self.display.close()
            self.process = None

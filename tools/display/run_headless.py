#!/usr/bin/python3
"""Runs Zorvane.exe under Wine on the current (virtual) X display without
anybody at it: drops PATHs (or sample photos made here) onto its window,
waits until the status line is back at its idle text (whether or not a note
on files not filed stands below it), saves a screenshot, ends the program
with Esc and prints the archive beside it.

Usage: run_headless.py RUN_FOLDER [PATH...]
RUN_FOLDER holds Zorvane.exe; its archive is RUN_FOLDER/photo.
"""
import os
import sys
import time
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]

from Xlib import display as xdisplay

import exif_jpeg
from wine_session import WineProcess, press, red_pixels, screenshot, wait_for
import xdnd_drop

FRAME_TITLE = "無題 - Zorvane"
WORKING_SIZE = (0, 0, 400, 400)


def status_line_rows(text, idle):
    """The red pixels of TEXT in the rows the idle status line takes: after
    a batch that left files unfiled, a note stands in red below it."""
    top = min(y for _, y in idle)
    bottom = max(y for _, y in idle)
    return frozenset((x, y) for x, y in text if top <= y <= bottom)


def filing_over(text, idle):
    """Whether the red pixels TEXT show the status line at its idle text."""
    return status_line_rows(text, idle) == idle


def make_samples(folder):
    """A few photos as a camera card and a loose file: two of one second,
    and a copy of one of them, which the archive takes only once."""
    photos = {
        "DCIM/100CANON/IMG_0001.JPG": ("2013:07:05 09:08:07", b"first"),
        "DCIM/100CANON/IMG_0002.JPG": ("2013:07:05 09:08:07", b"second, same second"),
        "DCIM/100CANON/IMG_0003.JPG": ("2020:02:29 23:59:59", b"leap day"),
        "DCIM/101CANON/IMG_0101.JPG": ("2024:12:31 18:00:00", b"new year's eve"),
        "loose photo.jpg": ("1999:01:02 03:04:05", b"scanned"),
        "copy of IMG_0001.JPG": ("2013:07:05 09:08:07", b"first"),
    }
    for name, (date, scan) in photos.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(exif_jpeg.photo(date, scan * 200))
    return [folder / "DCIM", folder / "loose photo.jpg", folder / "copy of IMG_0001.JPG"]


def main():
    run_folder = Path(sys.argv[1]).resolve()
    paths = [Path(p).resolve() for p in sys.argv[2:]]
    if not paths:
        paths = make_samples(run_folder / "samples")
        print(f"run: no paths given: dropping sample photos from {run_folder / 'samples'}")

    display = xdisplay.Display()
    program = WineProcess(run_folder / "Zorvane.exe", [], run_folder / "wine.log",
                          env=dict(os.environ, LC_ALL="ja_JP.UTF-8"))
    try:
        window = program.wait_for_x_window(display, FRAME_TITLE, timeout=120)

        def geometry():
            g = window.get_geometry()
            return g.x, g.y, g.width, g.height

        def status_line():
            first = red_pixels(display, *WORKING_SIZE)
            time.sleep(0.05)
            return first if first and red_pixels(display, *WORKING_SIZE) == first else None

        wait_for(lambda: geometry() == WORKING_SIZE, "the window at its working size")
        idle = wait_for(status_line, "the idle status text")
        started = time.monotonic()
        xdnd_drop.drop_files(paths, window=window.id)
        print(f"run: dropped {len(paths)} path(s)")
        # A short batch may be over before the processing text is seen.
        try:
            wait_for(lambda: (text := status_line()) and not filing_over(text, idle), "processing text",
                     3, 0.02)
        except AssertionError:
            pass
        shown = wait_for(lambda: (text := status_line()) and filing_over(text, idle) and text,
                         "the end of the filing", 3600, 0.1)
        print(f"run: filing over: the idle text is back ({time.monotonic() - started:.1f} s "
              "after the drop; a short batch waits 3 s for a processing text)")
        if shown - idle:
            print("run: a note below the status line says how many files were not filed, and why")
        shot = screenshot("zorvane", run_folder)
        print(f"run: screenshot {shot}")
        press("Escape")
        print(f"run: Zorvane ended with exit code {program.wait_for_exit(60)}")
    finally:
        program.kill()
        display.close()


if __name__ == "__main__":
    main()

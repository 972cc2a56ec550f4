#!/usr/bin/python3
"""The window program's own figures under Wine: the processor time the idle
program takes (its idle loop wakes every 10 ms), and the time from a drop to
the first archived copy (the worker polls every 10 ms).

Usage: window.py [--runs N]   (ZORVANE_EXE: the Zorvane.exe to measure;
an X display and a running wineserver: bench/window.sh sets them up)
Prints one line per figure: the median and every run.
"""
import argparse
import os
import statistics
import tempfile
import time
from pathlib import Path

from Xlib import display as xdisplay

import exif_jpeg
from wine_session import RunningProgram, red_pixels, wait_for
import xdnd_drop

FRAME_TITLE = "無題 - Zorvane"
WORKING_SIZE = (0, 0, 400, 400)
IDLE_SECONDS = 10.0
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """User and system time of the processes PIDS that still run."""
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / TICKS


def session_pids(sid):
    """The processes of one session: the program and Wine's helpers for it."""
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if os.getsid(int(entry.name)) == sid:
                    pids.append(int(entry.name))
            except OSError:
                pass
    return pids


def wineserver_pids():
    """This prefix's wineserver: it answers every message-queue call."""
    prefix = os.path.realpath(os.environ["WINEPREFIX"]).encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if os.path.basename(os.readlink(entry / "exe")).startswith("wineserver") and \
                    b"WINEPREFIX=" + prefix + b"\0" in (entry / "environ").read_bytes() + b"\0":
                found.append(int(entry.name))
        except OSError:
            pass
    return found


def start_idle_program(display):
    program = RunningProgram()
    window = program.wait_for_x_window(display, FRAME_TITLE, timeout=120)

    def geometry():
        g = window.get_geometry()
        return g.x, g.y, g.width, g.height

    wait_for(lambda: geometry() == WORKING_SIZE, "the window at its working size")
    wait_for(lambda: red_pixels(display, *WORKING_SIZE), "the idle status text")
    time.sleep(1.0)  # past start-up
    return program, window


def idle_cpu(display):
    """Percent of one processor taken over IDLE_SECONDS: (program, wineserver)."""
    program, _ = start_idle_program(display)
    try:
        program_pids = session_pids(program.process.pid)
        server_pids = wineserver_pids()
        before = cpu_seconds(program_pids), cpu_seconds(server_pids)
        time.sleep(IDLE_SECONDS)
        after = cpu_seconds(program_pids), cpu_seconds(server_pids)
        return tuple(100 * (a - b) / IDLE_SECONDS for a, b in zip(after, before))
    finally:
        program.stop()


def drop_to_copy(display, runs, folder):
    """Seconds from the start of each drop of one photo to its archived copy."""
    program, window = start_idle_program(display)
    times = []
    try:
        for run in range(runs):
            date = "2018:01:01 00:00:%02d" % run
            source = folder / f"photo {run}.jpg"
            source.write_bytes(exif_jpeg.photo(date, b"x" * 100_000))
            copy = program.archive / "2018/01/01" / f"20180101-0000{run:02d}-00.jpg"
            started = time.monotonic()
            xdnd_drop.drop_files([source], window=window.id)
            while not copy.exists():
                time.sleep(0.001)
            times.append(time.monotonic() - started)
            time.sleep(0.5)
    finally:
        program.stop()
    return times


def report(what, values, unit, fmt):
    print(f"{what}: median {fmt % statistics.median(values)} {unit} "
          f"(runs: {', '.join(fmt % v for v in values)})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    display = xdisplay.Display()
    idle = [idle_cpu(display) for _ in range(args.runs)]
    report("idle program, CPU of the program's processes", [p for p, _ in idle], "%", "%.1f")
    report("idle program, CPU of the wineserver", [s for _, s in idle], "%", "%.1f")
    with tempfile.TemporaryDirectory(prefix="zorvane-bench-") as folder:
        times = drop_to_copy(display, max(args.runs, 5), Path(folder))
    report("drop to first archived copy", [t * 1000 for t in times], "ms", "%.0f")


if __name__ == "__main__":
    main()

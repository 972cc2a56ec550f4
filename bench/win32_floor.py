#!/usr/bin/python3
"""Times the Windows build under Wine against a plain Win32 program doing
the same work the simplest way (bench/floor/floor.c), side by side in each
round, under one kept wineserver, warm cache, medians over the rounds:

  first filing   zorvane-file.exe --window-rules into an empty archive,
                 against the floor copying each photo in 64 KiB blocks and
                 flushing each copy (FlushFileBuffers) before the next
  re-filing      zorvane-file.exe again into the filled archive, against the
                 floor reading every photo and every archive file once
  window drop    the corpus folder dropped (XDND) onto a running Zorvane.exe
                 with an empty archive, timed from the drop to the moment the
                 archive holds every photo under the name zorvane-file.exe
                 gave it (polled every 20 ms), against zorvane-file.exe's first filing

--calls N counts, on a corpus of N photos, the Win32 calls each program
makes per photo (WINEDEBUG=+relay, calls whose return address lies in the
program itself), by function.
Usage: see win32_floor.sh, which builds the programs and calls this.
"""

import argparse
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import make_corpus
from run import remove, windows_path

MIB = 1024 * 1024
POLL_SECONDS = 0.02


def log(*parts):
    print("win32-floor:", *parts, file=sys.stderr, flush=True)


def timed(command):
    subprocess.run(["sync"], check=True)
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit("win32-floor: %s failed (%d): %s" % (command[:3], result.returncode,
                                                              result.stderr.decode(errors="replace")[-2000:]))
    return seconds


def corpus(work, count, mean_kib, seed=1):
    path = os.path.join(work, "corpus-%d-%dk" % (count, mean_kib))
    if not os.path.exists(path + ".done"):
        remove(path)
        log("writing a corpus of %d files" % count)
        make_corpus.make_corpus(path, count, seed, mean_kib)
        open(path + ".done", "w").close()
    return path


def photo_count(src):
    with open(os.path.join(src, ".dates")) as f:
        return sum(1 for _ in f)


def tree_bytes(path):
    return sum(os.path.getsize(os.path.join(d, n)) for d, _, names in os.walk(path) for n in names)


def filing(exe, archive, src):
    return ["wine", exe, "-q", "--window-rules", "--archive", windows_path(archive), windows_path(src)]


def floor(exe, mode, archive, src):
    return ["wine", exe, mode, windows_path(os.path.join(src, ".dates")), windows_path(src), windows_path(archive)]


def archive_names(archive):
    """The archive's photos, as paths below it."""
    return sorted(os.path.relpath(os.path.join(d, n), archive)
                  for d, _, names in os.walk(archive) for n in names if not n.startswith("."))


class Arrivals:
    """Polls for NAMES to appear below an archive, cheaply: a walk of the
    whole archive every poll would take the processor the filing needs. The
    names are looked at in order, each until it is there, so a poll that
    finds nothing new costs one lookup."""

    def __init__(self, archive, names):
        self.archive = archive
        self.waiting = list(names)
        self.seen = 0

    def all_there(self):
        while self.seen < len(self.waiting) and os.path.exists(
                os.path.join(self.archive, self.waiting[self.seen])):
            self.seen += 1
        return self.seen == len(self.waiting)


class Window:
    """A running Zorvane.exe on the display, started for one drop: its
    archive, beside it, is made at its start."""

    def __init__(self):
        from Xlib import display as xdisplay
        from wine_session import RunningProgram, wait_for
        self.display = xdisplay.Display()
        self.program = RunningProgram()
        self.window = self.program.wait_for_x_window(self.display, "無題 - Zorvane", timeout=120)
        wait_for(lambda: self.window.get_geometry().width == 400, "the window at its working size")
        time.sleep(1.0)

    def drop(self, src, names, free_first, timeout=300):
        """Seconds from the drop of SRC until the archive holds NAMES; the
        folder FREE_FIRST is removed just before, as for the other writers."""
        import xdnd_drop
        arrivals = Arrivals(str(self.program.archive), names)
        remove(free_first)
        subprocess.run(["sync"], check=True)
        started = time.perf_counter()
        xdnd_drop.drop_files([os.path.abspath(src)], window=self.window.id)
        while not arrivals.all_there():
            if time.perf_counter() - started > timeout:
                raise SystemExit("win32-floor: the window filed %d of %d photos" %
                                 (arrivals.seen, len(names)))
            time.sleep(POLL_SECONDS)
        return time.perf_counter() - started

    def stop(self, keep_archive):
        """Ends the program; its archive is moved to KEEP_ARCHIVE."""
        self.program.kill()
        if os.path.isdir(self.program.archive):
            os.rename(self.program.archive, keep_archive)
        self.program.stop()


def relay_calls(command):
    """{function: calls} that the program itself made, under +relay."""
    env = dict(os.environ, WINEDEBUG="+relay")
    with tempfile.TemporaryFile() as err:
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=err, env=env, check=True)
        err.seek(0)
        counts = collections.Counter()
        # "0024:Call KERNEL32.CreateFileA(...) ret=140001234"
        call = re.compile(rb"^[0-9a-f]+:Call ([\w-]+)\.(\w+)\(.*\) ret=([0-9a-f]+)$")
        for line in err:
            match = call.match(line.rstrip())
            # A 64-bit program's own image sits at 0x140000000 unless relocated.
            if match and 0x140000000 <= int(match.group(3), 16) < 0x150000000:
                counts[match.group(2).decode()] += 1
        return counts


def count_calls(args, work):
    src = corpus(work, args.calls, 1400, seed=3)
    photos = photo_count(src)
    out = os.path.join(work, "calls-archive")
    programs = [("zorvane-file.exe", args.windows)]
    if args.baseline:
        programs.append(("before", args.baseline))
    columns = []
    for label, exe in programs:
        remove(out)
        first = relay_calls(filing(exe, out, src))
        again = relay_calls(filing(exe, out, src))
        columns.append((label + ", first", first))
        columns.append((label + ", re-filing", again))
    remove(out)
    columns.append(("floor, copy", relay_calls(floor(args.floor, "copy", out, src))))
    columns.append(("floor, read", relay_calls(floor(args.floor, "read", out, src))))
    remove(out)
    names = sorted(set().union(*[c for _, c in columns]),
                   key=lambda name: -max(c[name] for _, c in columns))
    print("\nWin32 calls per photo made by each program (%d photos, +relay):\n" % photos)
    print("| call | " + " | ".join(label for label, _ in columns) + " |")
    print("|---" * (len(columns) + 1) + "|")
    for name in names:
        if max(c[name] for _, c in columns) / photos < 0.05:
            continue
        print("| `%s` | " % name + " | ".join("%.2f" % (c[name] / photos) for _, c in columns) + " |")
    print("| all | " + " | ".join("%.2f" % (sum(c.values()) / photos) for _, c in columns) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--windows", required=True, help="zorvane-file.exe")
    parser.add_argument("--floor", required=True, help="zorvane-floor.exe")
    parser.add_argument("--window", help="Zorvane.exe (on a display): time a drop too")
    parser.add_argument("--baseline", help="an earlier zorvane-file.exe, timed beside it in the same rounds")
    parser.add_argument("--work", required=True)
    parser.add_argument("--count", type=int, default=400, help="files in the corpus (default 400)")
    parser.add_argument("--mean-kib", type=int, default=1400)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--calls", type=int, default=0, help="count calls per photo on a corpus of N files instead")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    if args.calls:
        count_calls(args, args.work)
        return

    src = corpus(args.work, args.count, args.mean_kib)
    photos = photo_count(src)
    mine, theirs, old = (os.path.join(args.work, name) for name in ("archive", "floor-archive", "old-archive"))
    if args.window:
        os.environ["ZORVANE_EXE"] = args.window
        # The window's archive goes beside its copy of the program: on the
        # same disk as the others, not in a /tmp that may be in memory.
        tempfile.tempdir = os.path.abspath(args.work)
    kept = os.path.join(args.work, "window-archive")
    times = collections.defaultdict(list)
    load = []

    def writing(key, exe_args, archive):
        # Each writer starts right after its own last output is removed, so
        # each writes into memory freed just before it: this machine hands
        # freed memory back to its host after a moment, and memory taken
        # back costs several times more to write into the first time.
        remove(archive)
        times[key].append(timed(exe_args))

    try:
        # Round 0 leaves every writer an output to remove; it is not counted.
        for round_ in range(args.runs + 1):
            load.append(os.getloadavg()[0])
            writing("first", filing(args.windows, mine, src), mine)
            writing("floor_copy", floor(args.floor, "copy", theirs, src), theirs)
            times["refile"].append(timed(filing(args.windows, mine, src)))
            times["floor_read"].append(timed(floor(args.floor, "read", theirs, src)))
            if args.baseline:
                writing("old_first", filing(args.baseline, old, src), old)
                times["old_refile"].append(timed(filing(args.baseline, old, src)))
            if args.window:
                window = Window()
                try:
                    times["window"].append(window.drop(src, archive_names(mine), free_first=kept))
                finally:
                    window.stop(keep_archive=kept)
            log("round %d%s: %s" % (round_, " (not counted)" if round_ == 0 else "",
                                     ", ".join("%s %.2f s" % (k, v[-1]) for k, v in times.items())))
            if round_ == 0:
                times.clear()
                load.clear()
    finally:
        for archive in (mine, theirs, old, kept):
            remove(archive)

    m = {k: statistics.median(v) for k, v in times.items()}
    print("\n%d files, %d photos, %.0f MiB; medians of %d rounds under one wineserver, warm cache; "
          "load average %s at the rounds' starts\n" % (
              sum(len(n) for _, _, n in os.walk(src)) - 2, photos, tree_bytes(src) / MIB, args.runs,
              ", ".join("%.2f" % x for x in load)))
    print("| job | zorvane-file.exe | floor | ratio | target |")
    print("|---|---|---|---|---|")
    print("| first filing, each copy flushed | %.2f s | %.2f s | %.2fx | at most 1.2x |" % (
        m["first"], m["floor_copy"], m["first"] / m["floor_copy"]))
    print("| re-filing, every photo held | %.2f s | %.2f s | %.2fx | at most 1.3x |" % (
        m["refile"], m["floor_read"], m["refile"] / m["floor_read"]))
    if "window" in m:
        print("| drop onto the window, first filing | %.2f s (window) | %.2f s (zorvane-file.exe) | %.2fx | "
              "within 10%% |" % (m["window"], m["first"], m["window"] / m["first"]))
    if "old_first" in m:
        print("| before: first filing, re-filing | %.2f s, %.2f s | | %.2fx, %.2fx | |" % (
            m["old_first"], m["old_refile"], m["old_first"] / m["floor_copy"], m["old_refile"] / m["floor_read"]))
    print("\nEvery round (s): " + "; ".join("%s %s" % (k, ", ".join("%.2f" % x for x in v)) for k, v in times.items()))


if __name__ == "__main__":
    main()

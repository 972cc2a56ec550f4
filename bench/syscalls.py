#!/usr/bin/python3
"""Counts the system calls of a first filing of many small photos, per
photo, beside cp -r's for the same tree, and times the filing against
cp -r && sync, alternating the two over a few rounds.

Calls are counted with strace -f -c (the process and any it starts); the
time is wall-clock, warm cache, medians of the rounds, each after a sync.
--baseline names an earlier build, counted and timed beside it in the same
rounds. Usage: see syscalls.sh, which builds zorvane-file and calls this.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import make_corpus

COPY_AND_SYNC = ["sh", "-c", 'cp -r "$1" "$2" && sync', "sh"]


def log(*parts):
    print("syscalls:", *parts, file=sys.stderr, flush=True)


def remove(path):
    if os.path.lexists(path):
        shutil.rmtree(path)


def count_files(root):
    return sum(len(files) for _, _, files in os.walk(root))


def count_folders(root):
    return sum(1 for _ in os.walk(root)) - 1


def strace_counts(command):
    """{syscall: calls} of one run under strace -f -c."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as out:
        subprocess.run(["strace", "-f", "-c", "-o", out.name] + command, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        counts = {}
        for line in out.read().splitlines():
            # % time, seconds, usecs/call, calls, [errors,] syscall
            fields = line.split()
            if len(fields) >= 5 and re.match(r"^[\d.]+$", fields[0]) and fields[-1] != "total":
                counts[fields[-1]] = int(fields[3])
        return counts


def timed(command):
    subprocess.run(["sync"], check=True)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True, help="the zorvane-file to measure")
    parser.add_argument("--work", required=True, help="scratch folder (the corpus is kept there)")
    parser.add_argument("--count", type=int, default=10000, help="photos in the corpus (default 10000)")
    parser.add_argument("--kib", type=int, default=35, help="typical size of a photo in KiB (default 35)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--runs", type=int, default=5, help="timed rounds (default 5; 0: count calls only)")
    parser.add_argument("--baseline", help="another zorvane-file (an earlier build) measured beside it, in the same rounds")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    src = os.path.join(args.work, "small-%d-%dk" % (args.count, args.kib))
    if not os.path.exists(src + ".done"):
        remove(src)
        log("writing a corpus of %d small photos" % args.count)
        make_corpus.make_corpus(src, args.count, args.seed, args.kib)
        open(src + ".done", "w").close()
    copy, archive = os.path.join(args.work, "cp-out"), os.path.join(args.work, "archive")

    remove(archive)
    filing = strace_counts([args.native, "--archive", archive, src])
    photos = count_files(archive)
    days = sum(1 for root, _, files in os.walk(archive) if files)
    remove(archive)
    baseline = {}
    if args.baseline:
        baseline = strace_counts([args.baseline, "--archive", archive, src])
        remove(archive)
    remove(copy)
    cp = strace_counts(["cp", "-r", src, copy])
    remove(copy)
    files = count_files(src)

    times = {"zorvane": [], "cp_sync": [], "baseline": []}
    commands = [("cp_sync", copy, COPY_AND_SYNC + [src, copy]),
                ("zorvane", archive, [args.native, "--archive", archive, src])]
    if args.baseline:
        commands.append(("baseline", archive, [args.baseline, "--archive", archive, src]))
    for round_number in range(1, args.runs + 1):
        log("round %d of %d" % (round_number, args.runs))
        for key, out, command in commands:
            remove(out)
            times[key].append(timed(command))
            remove(out)

    print("corpus: %d files in %d folders, %d photos filed into %d day folders"
          % (files, count_folders(src), photos, days))
    print()
    print("calls per photo (strace -f -c), zorvane-file first filing beside cp -r of the same tree:")
    columns = [("zorvane", filing, photos)] + ([("baseline", baseline, photos)] if args.baseline else []) + [
        ("cp -r", cp, files)]
    print("%-18s" % "syscall" + "".join("%10s" % label for label, _, _ in columns))
    names = sorted(set().union(*(counts for _, counts, _ in columns)), key=lambda n: (-filing.get(n, 0), n))
    for name in names:
        row = [counts.get(name, 0) / per for _, counts, per in columns]
        if max(row) >= 0.01:
            print("%-18s" % name + "".join("%10.2f" % x for x in row))
    print("%-18s" % "total" + "".join("%10.2f" % (sum(counts.values()) / per) for _, counts, per in columns))
    if not args.runs:
        return
    print()
    c = statistics.median(times["cp_sync"])
    print("time, medians of %d rounds: cp -r && sync %.3f s" % (args.runs, c))
    for key in ("zorvane", "baseline"):
        if times[key]:
            z = statistics.median(times[key])
            print("  %-9s %.3f s: %.2fx (target 1.6x); rounds %s" % (
                key, z, z / c, ", ".join("%.3f" % t for t in times[key])))
    print("  cp -r && sync rounds %s" % ", ".join("%.3f" % t for t in times["cp_sync"]))


if __name__ == "__main__":
    main()

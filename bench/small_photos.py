#!/usr/bin/python3
"""Many small photos natively: a first filing then sync, against cp -r then
sync, side by side in each round, warm cache, medians over the rounds, with
user and system time per photo and zorvane-file's peak memory.

Corpora (bench/make_small_corpus.py, seeded), "COUNTxKIB/DAYS":
  10000x35/400    10,000 photos of about 35 KiB over 400 day folders
  100000x4/4000   100,000 photos of about 4 KiB over 4,000 day folders

--steps also runs one filing of the first corpus under strace -f -c -w and
prints, per system call, the calls and the wall microseconds spent inside
them per photo: what each per-photo step costs.
Usage: see small_photos.sh, which builds zorvane-file and calls this.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

from make_small_corpus import make_small_corpus
from run import remove

DEFAULT_SETS = "10000x35/400,100000x4/4000"
TARGETS = {"10000x35/400": 1.6, "100000x4/4000": 2.0}


def log(*parts):
    print("small-photos:", *parts, file=sys.stderr, flush=True)


def corpus(work, layout, seed):
    count, rest = layout.split("x")
    kib, days = rest.split("/")
    path = os.path.join(work, "small-%s-%sk-%sd" % (count, kib, days))
    if not os.path.exists(path + ".done"):
        remove(path)
        log("writing %s" % layout)
        make_small_corpus(path, int(count), int(kib), int(days), seed)
        open(path + ".done", "w").close()
    return path, int(count)


def timed(shell_command, *args):
    """(wall, user, system seconds, peak KiB) of sh -c SHELL_COMMAND ARGS, its
    children included, after a sync."""
    subprocess.run(["sync"], check=True)
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", out.name, "sh", "-c", shell_command, "sh"]
                       + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall, user, system, peak = out.read().split()[-4:]
        return float(wall), float(user), float(system), int(peak)


def kernel_steps(native, src, archive, photos):
    """{syscall: (calls, wall microseconds inside)} per photo of one filing, under strace -c -w."""
    remove(archive)
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["strace", "-f", "-c", "-w", "-o", out.name, native, "-q", "--archive", archive, src],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        steps = {}
        for line in out.read().splitlines():
            fields = line.split()
            if len(fields) >= 5 and re.match(r"^[\d.]+$", fields[0]) and fields[-1] != "total":
                steps[fields[-1]] = (int(fields[3]) / photos, float(fields[1]) * 1e6 / photos)
    remove(archive)
    return steps


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True)
    parser.add_argument("--baseline", help="an earlier zorvane-file, timed beside it in the same rounds")
    parser.add_argument("--work", required=True)
    parser.add_argument("--sets", default=DEFAULT_SETS, help="corpora, COUNTxKIB/DAYS,... (default %s)" % DEFAULT_SETS)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--steps", action="store_true", help="calls and their time per photo, first corpus")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    copy, archive = os.path.join(args.work, "cp-out"), os.path.join(args.work, "archive")

    programs = [("zorvane-file", args.native)] + ([("before", args.baseline)] if args.baseline else [])
    for layout in args.sets.split(","):
        src, photos = corpus(args.work, layout, args.seed)
        results = {"cp": []}
        load = []
        for round_number in range(args.runs):
            load.append(os.getloadavg()[0])
            remove(copy)
            results["cp"].append(timed('cp -r "$1" "$2" && sync', src, copy))
            remove(copy)
            for label, program in programs:
                remove(archive)
                results.setdefault(label, []).append(
                    timed('"$1" -q --archive "$2" "$3" && sync', program, archive, src))
                remove(archive)
            log("%s round %d: %s" % (layout, round_number + 1,
                                     ", ".join("%s %.2f s" % (k, v[-1][0]) for k, v in results.items())))

        def median(label, field):
            return statistics.median(r[field] for r in results[label])

        cp = median("cp", 0)
        print("\n%s: %d photos; medians of %d rounds, warm cache; load average %s at the rounds' starts\n" % (
            layout, photos, args.runs, ", ".join("%.2f" % x for x in load)))
        print("| | wall | x `cp -r && sync` | user per photo | system per photo | peak memory |")
        print("|---|---|---|---|---|---|")
        print("| `cp -r && sync` | %.2f s | 1.00 | %.1f µs | %.1f µs | |" % (
            cp, median("cp", 1) * 1e6 / photos, median("cp", 2) * 1e6 / photos))
        for label, _ in programs:
            wall = median(label, 0)
            target = TARGETS.get(layout)
            print("| %s, then `sync` | %.2f s | %.2f%s | %.1f µs | %.1f µs | %.1f MiB |" % (
                label, wall, wall / cp, " (target %.1fx)" % target if target and label == "zorvane-file" else "",
                median(label, 1) * 1e6 / photos, median(label, 2) * 1e6 / photos,
                max(r[3] for r in results[label]) / 1024))
        print("\nEvery round, wall (s): " + "; ".join(
            "%s %s" % (k, ", ".join("%.2f" % r[0] for r in v)) for k, v in results.items()))

    if args.steps:
        src, photos = corpus(args.work, args.sets.split(",")[0], args.seed)
        columns = [(label, kernel_steps(program, src, archive, photos)) for label, program in programs]
        names = sorted(set().union(*(s for _, s in columns)), key=lambda n: -columns[0][1].get(n, (0, 0))[1])
        print("\nPer photo, one filing of %s under strace -f -c -w (calls, and wall microseconds inside them):\n"
              % args.sets.split(",")[0])
        print("| call | " + " | ".join("%s calls | %s µs" % (label, label) for label, _ in columns) + " |")
        print("|---" * (1 + 2 * len(columns)) + "|")
        for name in names:
            cells = [s.get(name, (0, 0)) for _, s in columns]
            if max(c[0] for c in cells) < 0.01:
                continue
            print("| `%s` | " % name + " | ".join("%.2f | %.1f" % c for c in cells) + " |")
        print("| all | " + " | ".join("%.2f | %.1f" % (sum(c[0] for c in s.values()), sum(c[1] for c in s.values()))
                                      for _, s in columns) + " |")


if __name__ == "__main__":
    main()

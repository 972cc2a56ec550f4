#!/usr/bin/python3
"""Times the seam's SHA-256 (zorvane-hash-files) against sha256sum over the
same files on one core, the files in the page cache (each read once
first), best of R runs each, taken in turn. Both must give the same sums.
Prints MB/s for each and their ratio. With --zorvane-file, also files the
corpus into an archive and times `zorvane-file --verify` of it (every
file read, hashed and checked) against sha256sum over the archive's files:
on one core, and on --cores cores against sha256sum run that many at once
through xargs -P.

Usage: hash_speed.py --program PATH --work DIR [--zorvane-file PATH] [--cores N]
                     [--corpus DIR] [--count N] [--runs R] [--core C]
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def files_under(folder):
    found = []
    for root, dirs, names in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        found += [os.path.join(root, n) for n in sorted(names) if not n.startswith(".")]
    return found


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, capture_output=True, check=True)
    return time.perf_counter() - start, result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--corpus", help="hash these files (default: a corpus made under --work)")
    parser.add_argument("--count", type=int, default=400, help="photos of the corpus made")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--zorvane-file", help="also time --verify of this program against sha256sum")
    parser.add_argument("--cores", type=int, default=min(8, os.cpu_count()), help="cores for the parallel pair")
    args = parser.parse_args()

    corpus = args.corpus
    if not corpus:
        corpus = os.path.join(args.work, "corpus-%d" % args.count)
        if not os.path.isdir(corpus):
            subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), "--count", str(args.count), corpus],
                           check=True, stdout=subprocess.DEVNULL)
    files = files_under(corpus)
    total = sum(os.path.getsize(f) for f in files)
    pin = ["taskset", "-c", str(args.core)]
    ours_command = pin + [args.program] + files
    theirs_command = pin + ["sha256sum"] + files
    for f in files:  # into the page cache
        with open(f, "rb") as stream:
            while stream.read(1 << 20):
                pass

    ours, theirs = [], []
    ours_out = theirs_out = None
    for _ in range(args.runs):
        seconds, ours_out = timed(ours_command)
        ours.append(seconds)
        seconds, theirs_out = timed(theirs_command)
        theirs.append(seconds)
    if ours_out != theirs_out:
        raise SystemExit("hash_speed: the sums differ from sha256sum's")

    mb = total / 1e6
    best_ours, best_theirs = min(ours), min(theirs)
    print("files: %d, %.1f MB, one core (%d), best of %d" % (len(files), mb, args.core, args.runs))
    print("%-22s %10s %10s" % ("", "seconds", "MB/s"))
    print("%-22s %10.3f %10.0f" % ("zorvane (seam SHA-256)", best_ours, mb / best_ours))
    print("%-22s %10.3f %10.0f" % ("sha256sum", best_theirs, mb / best_theirs))
    print("time against sha256sum: %.2fx" % (best_ours / best_theirs))
    if args.zorvane_file:
        verify_speed(args)


def best_of_pairs(runs, first, second):
    """Best time of each command over RUNS rounds, taken in turn."""
    a, b = [], []
    for _ in range(runs):
        a.append(timed(first)[0])
        b.append(timed(second)[0])
    return min(a), min(b)


def verify_speed(args):
    corpus = args.corpus or os.path.join(args.work, "corpus-%d" % args.count)
    archive = os.path.join(args.work, "archive")
    subprocess.run(["rm", "-rf", archive], check=True)
    subprocess.run([args.zorvane_file, "-q", "--archive", archive, corpus], check=True, stdout=subprocess.DEVNULL)
    files = [f for f in files_under(archive) if os.path.basename(f) != "manifest-sha256.txt"]
    mb = sum(os.path.getsize(f) for f in files) / 1e6
    list_file = os.path.join(args.work, "archive-files.txt")
    with open(list_file, "w") as f:
        f.write("".join(name + "\n" for name in files))
    verify = [args.zorvane_file, "-q", "--verify", "--archive", archive]
    one = ["taskset", "-c", str(args.core)]
    first = args.core - args.cores + 1 if args.core + 1 >= args.cores else 0
    many = ["taskset", "-c", "%d-%d" % (first, first + args.cores - 1)]
    timed(verify)  # into the page cache
    rows = [("one core", best_of_pairs(args.runs, one + verify, one + ["xargs", "-a", list_file, "sha256sum"])),
            ("%d cores, sha256sum in %d at once" % (args.cores, args.cores),
             best_of_pairs(args.runs, many + verify,
                           many + ["xargs", "-a", list_file, "-P", str(args.cores), "-n", "16", "sha256sum"]))]
    print("zorvane-file --verify of the filed archive: %d files, %.1f MB, best of %d" % (len(files), mb, args.runs))
    print("%-36s %10s %10s %8s" % ("", "verify s", "sha256sum", "ratio"))
    for label, (ours, theirs) in rows:
        print("%-36s %10.3f %10.3f %7.2fx" % (label, ours, theirs, ours / theirs))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Times the seam's SHA-256 (zorvane-hash-files) against sha256sum over the
same files on one core, the files in the page cache (each read once
first), best of R runs each, taken in turn. Both must give the same sums.
Prints MB/s for each and their ratio.

Usage: hash_speed.py --program PATH --work DIR [--corpus DIR] [--count N] [--runs R] [--core C]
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


if __name__ == "__main__":
    main()

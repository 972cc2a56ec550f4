#!/usr/bin/python3
"""Times the floors of dating and filing a mixed corpus, and any commands
set beside them, and prints the medians of a few runs.

Floors, on the corpus that make_mixed_corpus.py writes:
  ends     open each file and read its first and last 64 KiB: what dating
           every file could cost at least
  cp_sync  cp -r && sync into an empty folder on the same disk: what a first
           filing could cost at least

Every command of COMMANDS (and every --command) runs once per round, in
turn, each into an empty output folder beside the corpus, after a sync. The
corpus is read once before the first round, so that every command finds it
equally warm (nothing is dropped: this machine cannot drop caches).

A command is an argument list with {corpus}, {out} (an empty folder, on the
corpus's disk, that the command may fill), {list} (a file of the corpus's
files, NUL-separated) and {python} put in. Add one with
  --command 'zorvane-file, dry run=build/bench/cli/zorvane-file --dry-run --archive {out} {corpus}'
or as a row of COMMANDS; each prints its median and its ratio to both floors.
Usage: mixed_floor.py [--runs N] [--count N] [--command LABEL=COMMAND]... [CORPUS]
"""

import argparse
import os
import shlex
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
import make_mixed_corpus
from run import remove, timed

# One process opening every listed file and reading its first and last
# 64 KiB (the whole of a smaller file).
READ_ENDS = """
import os, sys
block = 64 * 1024
buffer = memoryview(bytearray(block))
for path in open(sys.argv[1], "rb").read().split(b"\\0")[:-1]:
    with open(path, "rb", buffering=0) as f:
        size = os.fstat(f.fileno()).st_size
        f.readinto(buffer)
        if size > block:
            f.seek(max(block, size - block))
            f.readinto(buffer)
"""

COMMANDS = [  # key, label, argument list
    ("ends", "open, read first and last 64 KiB (dating floor)", ["{python}", "-c", READ_ENDS, "{list}"]),
    ("cp_sync", "cp -r && sync (copy floor)", ["sh", "-c", 'cp -r "$1" "$2/copy" && sync', "sh", "{corpus}", "{out}"]),
]


def file_list(corpus, path):
    """The corpus's files (dot-files aside), NUL-separated, in walking order."""
    with open(path, "wb") as f:
        for folder, folders, names in os.walk(corpus):
            folders.sort()
            for name in sorted(names):
                if not name.startswith("."):
                    f.write(os.fsencode(os.path.join(folder, name)) + b"\0")


def warm(list_path):
    with open(list_path, "rb") as f:
        for path in f.read().split(b"\0")[:-1]:
            with open(path, "rb") as photo:
                while photo.read(1 << 20):
                    pass


def tree_size(corpus):
    sizes = [os.path.getsize(os.path.join(d, n)) for d, _, names in os.walk(corpus) for n in names
             if not n.startswith(".")]
    return len(sizes), sum(sizes)


def measure(corpus, commands, runs):
    work = tempfile.mkdtemp(prefix="mixed-floor-", dir=os.path.dirname(os.path.abspath(corpus)))
    try:
        list_path = os.path.join(work, "files")
        file_list(corpus, list_path)
        warm(list_path)
        out = os.path.join(work, "out")
        fields = {"corpus": os.path.abspath(corpus), "out": out, "list": list_path, "python": sys.executable}
        seconds = {key: [] for key, _, _ in commands}
        for _ in range(runs):
            for key, _, command in commands:
                remove(out)
                os.makedirs(out)
                seconds[key].append(timed([part.format(**fields) for part in command])[0])
        return {key: statistics.median(values) for key, values in seconds.items()}
    finally:
        shutil.rmtree(work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5, help="rounds to take the median of (default 5)")
    parser.add_argument("--count", type=int, default=500,
                        help="files of the corpus to write when CORPUS does not exist (default 500)")
    parser.add_argument("--command", action="append", default=[], metavar="LABEL=COMMAND",
                        help="one more command to time beside the floors")
    parser.add_argument("corpus", nargs="?", default=os.path.join(os.path.dirname(HERE), "build", "mixed-corpus"))
    args = parser.parse_args()

    if not os.path.exists(args.corpus):
        print("mixed_floor: writing a corpus of %d files in %s" % (args.count, args.corpus), file=sys.stderr)
        make_mixed_corpus.make_mixed_corpus(args.corpus, args.count, 1, args.corpus.rstrip("/") + "-templates")
    commands = list(COMMANDS)
    for i, extra in enumerate(args.command):
        label, _, command = extra.partition("=")
        commands.append(("command%d" % i, label, shlex.split(command)))

    files, size = tree_size(args.corpus)
    medians = measure(args.corpus, commands, args.runs)
    print("mixed corpus: %d files, %.0f MiB; medians of %d runs" % (files, size / (1 << 20), args.runs))
    print("%-55s %9s %8s %8s" % ("", "seconds", "x ends", "x cp"))
    for key, label, _ in commands:
        m = medians[key]
        print("%-55s %9.3f %8.2f %8.2f" % (label, m, m / medians["ends"], m / medians["cp_sync"]))


if __name__ == "__main__":
    main()

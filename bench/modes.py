#!/usr/bin/python3
"""Times zorvane-file's reading-only modes, --dry-run and --verify, against
reading what they must read, on the realistic corpus, and writes the figures
into docs/BENCHMARKS.md (between its modes markers).

Timed side by side in each round, medians over the rounds:
  dry run, empty archive   decides every photo: reads each file's header only
  find | head -c 4096      the corpus listed and each file's first 4 KiB read:
                           the dry run's floor
  dry run, filled archive  every photo already held: compares every byte
  cat (sources+archive)    the source and archive bytes read once: its floor
  verify                   the filled archive checked: reads every archive byte
  cat (archive)            the archive's bytes read once: verify's floor
  64 KiB reader            the same bytes through one buffer in one process:
                           the tighter floor (cat costs more than its reads)
  first filing             for scale

Warm cache, like bench/run.py, whose corpus and helpers this shares.
Usage: see modes.sh, which builds the program and calls this.
"""

import argparse
import os
import statistics
import sys

import run as bench

BEGIN, END = "<!-- modes:begin -->", "<!-- modes:end -->"


def list_files(listing, *trees):
    """Writes the files below trees, NUL-separated, for xargs -0."""
    with open(listing, "wb") as f:
        for tree in trees:
            for folder, _, names in os.walk(tree):
                for name in names:
                    f.write(os.path.join(folder, name).encode() + b"\0")
    return listing


def xargs(listing, command):
    return ["sh", "-c", 'xargs -0 -a "$1" %s > /dev/null' % command, "sh", listing]


def measure(args):
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    corpus = bench.corpus_subsets(work, [args.size], args.seed)[args.size]
    archive, empty = os.path.join(work, "modes-archive"), os.path.join(work, "modes-empty")
    program = args.program
    bench.remove(empty)
    bench.remove(archive)
    times = {}
    rss = {}
    for round_number in range(1, args.runs + 1):
        bench.log("modes: round %d of %d, %d files" % (round_number, args.runs, args.size))
        bench.remove(archive)
        steps = [
            ("first", [program, "-q", "--archive", archive, corpus]),
            ("dry_empty", [program, "-n", "-q", "--archive", empty, corpus]),
            ("head", ["sh", "-c", 'find "$1" -type f -print0 | xargs -0 head -q -c 4096 > /dev/null', "sh", corpus]),
            ("dry_full", [program, "-n", "-q", "--archive", archive, corpus]),
            ("cat_both", None),
            ("reader_both", None),
            ("verify", [program, "--verify", "-q", "--archive", archive]),
            ("cat_archive", None),
            ("reader_archive", None),
        ]
        both = os.path.join(work, "modes-both")
        archive_list = os.path.join(work, "modes-archive-list")
        floors = {
            "cat_both": lambda: xargs(list_files(both, corpus, archive), "cat"),
            "reader_both": lambda: [sys.executable, "-c", bench.READ_ONCE, both],
            "cat_archive": lambda: xargs(list_files(archive_list, archive), "cat"),
            "reader_archive": lambda: [sys.executable, "-c", bench.READ_ONCE, archive_list],
        }
        for key, command in steps:
            if key in floors:
                command = floors[key]()
            seconds, kib = bench.timed(command)
            times.setdefault(key, []).append(seconds)
            rss.setdefault(key, []).append(kib)
        if os.path.exists(empty):
            raise SystemExit("bench: the dry run made the archive folder")
    count, total, _ = bench.tree_stats(corpus)
    archived, archived_bytes, _ = bench.tree_stats(archive)
    bench.remove(archive)
    return {"size": args.size, "runs": args.runs, "files": count, "bytes": total, "photos": archived,
            "archive_bytes": archived_bytes, "median": {k: statistics.median(v) for k, v in times.items()},
            "max_rss_kib": {k: max(v) for k, v in rss.items()}, "nproc": os.cpu_count()}


def rows(results):
    m = results["median"]
    ratio = bench.ratio
    mark = lambda ok: "met" if ok else "**not met**"
    verify = ratio(m["verify"], m["reader_archive"])
    return [
        ("`--dry-run`, empty archive (headers read)", "`find` the files, `head -c 4096` of each",
         "%.3f s" % m["dry_empty"], "%.3f s" % m["head"], "%.2fx" % ratio(m["dry_empty"], m["head"]), ""),
        ("`--dry-run`, every photo already held (every byte compared)",
         "sources and archive: `cat` / 64 KiB reader", "%.3f s" % m["dry_full"],
         "%.3f s / %.3f s" % (m["cat_both"], m["reader_both"]),
         "%.2fx / %.2fx" % (ratio(m["dry_full"], m["cat_both"]), ratio(m["dry_full"], m["reader_both"])), ""),
        ("`--verify` of the filled archive", "the archive: `cat` / 64 KiB reader", "%.3f s" % m["verify"],
         "%.3f s / %.3f s" % (m["cat_archive"], m["reader_archive"]),
         "%.2fx / %.2fx" % (ratio(m["verify"], m["cat_archive"]), verify),
         "at most 1.5x the reader: %s" % mark(verify <= 1.5)),
        ("first filing, for scale", "", "%.3f s" % m["first"], "", "", ""),
    ]


def write_doc(results):
    lines = [BEGIN, "",
             "Measured by `bench/modes.sh` on %d cores, warm cache, medians of %d rounds, side by side; the corpus "
             "holds %d files, %.0f MiB; the filled archive %d photos, %.0f MiB. Peak memory of `--verify`: %.1f MiB."
             % (results["nproc"], results["runs"], results["files"], results["bytes"] / bench.MIB,
                results["photos"], results["archive_bytes"] / bench.MIB,
                results["max_rss_kib"]["verify"] / 1024), "",
             "| mode | floor: reading what it must read | mode | floor | ratio | target |",
             "|---|---|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s | %s | %s |" % row for row in rows(results)]
    lines += ["", END]
    block = "\n".join(lines)
    with open(bench.DOC) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        raise SystemExit("bench: no modes markers in %s" % bench.DOC)
    text = text[:text.index(BEGIN)] + block + text[text.index(END) + len(END):]
    with open(bench.DOC, "w") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="zorvane-file, a release build")
    parser.add_argument("--work", required=True, help="scratch folder for the corpus and archives")
    parser.add_argument("--size", type=int, default=800, help="files in the corpus")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-doc", action="store_true", help="print the figures only")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    results = measure(args)
    for row in rows(results):
        print(" | ".join(row))
    if not args.no_doc:
        write_doc(results)
        bench.log("figures written to", os.path.relpath(bench.DOC, bench.ROOT))


if __name__ == "__main__":
    main()

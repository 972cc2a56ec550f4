#!/usr/bin/python3
"""Times zorvane-file against the usual tools on one generated corpus and
writes the figures into docs/BENCHMARKS.md (between its bench markers) with
a plot of time against corpus size.

Timed, side by side in each round, medians over the rounds:
  cp -r            the same bytes copied
  cp -r && sync    the same bytes copied and put on disk: the floor of a first
                   filing, which reports a photo only once it is on disk
  zorvane-file     first filing into an empty archive (native Release build)
  exiftool         the same job: copies into date folders by DateTimeOriginal,
                   with its copy number for photos of one second
  re-filing        zorvane-file again into the filled archive (all already held)
  cat              the source and archive bytes read once: re-filing's floor
  Wine             the Windows build's first filing and re-filing, for reference

Every run is warm-cache: the corpus was just written and is read again each
round (this machine cannot drop caches). Dirty pages are synced before each
timed command, and the command's output tree is removed before it runs.
Usage: see run.sh, which builds the programs and calls this.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
import make_corpus

MIB = 1024 * 1024
DOC = os.path.join(ROOT, "docs", "BENCHMARKS.md")
PLOT = os.path.join(ROOT, "docs", "benchmarks-time-vs-size.png")
BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"

# A tighter read floor than cat, which allocates and frees its buffer for
# every file: one process reading every listed file through one buffer.
READ_ONCE = """
import sys
buffer = memoryview(bytearray(64 * 1024))
for path in open(sys.argv[1], "rb").read().split(b"\\0")[:-1]:
    with open(path, "rb", buffering=0) as f:
        while f.readinto(buffer):
            pass
"""

COPY_AND_SYNC = ["sh", "-c", 'cp -r "$1" "$2" && sync', "sh"]

TOOLS = [  # key, label in the table and the plot
    ("cp", "cp -r"),
    ("cp_sync", "cp -r && sync (copy floor)"),
    ("zorvane", "zorvane-file, first filing"),
    ("exiftool", "ExifTool, first filing"),
    ("cat", "cat > /dev/null (read floor)"),
    ("reader", "one reader, 64 KiB buffer (tighter read floor)"),
    ("refile", "zorvane-file, re-filing"),
    ("wine", "zorvane-file.exe under Wine, first filing"),
    ("wine_refile", "zorvane-file.exe under Wine, re-filing"),
]


def log(*parts):
    print("bench:", *parts, file=sys.stderr, flush=True)


def timed(command, cwd=None, env=None):
    """Wall seconds and GNU time's maximum resident set (KiB) of one command."""
    subprocess.run(["sync"], check=True)
    with tempfile.NamedTemporaryFile("r") as rss:
        start = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name] + command, cwd=cwd, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if result.returncode != 0:
            raise SystemExit("bench: %s failed (%d): %s" % (command[0], result.returncode,
                                                            result.stderr.decode(errors="replace")[-2000:]))
        return seconds, int(rss.read().split()[-1])


def remove(path):
    if os.path.lexists(path):
        shutil.rmtree(path)


def corpus_subsets(work, sizes, seed):
    """One corpus of the largest size, and hard-linked prefixes of it as the
    smaller ones (the generator's output is a prefix of any larger one)."""
    largest = max(sizes)
    full = os.path.join(work, "corpus-%d" % largest)
    stamp = os.path.join(work, "corpus-%d.done" % largest)
    if not os.path.exists(stamp):
        remove(full)
        log("writing a corpus of %d files" % largest)
        make_corpus.make_corpus(full, largest, seed, 1400)
        open(stamp, "w").close()
    with open(os.path.join(full, ".manifest")) as f:
        manifest = f.read().split("\n")[:-1]
    subsets = {}
    for size in sizes:
        path = os.path.join(work, "corpus-%d" % size)
        if size != largest:
            remove(path)
            # Files are listed in writing order; count the files that the
            # generator counted (dot-files ride along with their folder).
            taken = 0
            for relative in manifest:
                if taken == size:
                    break
                target = os.path.join(path, relative)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                os.link(os.path.join(full, relative), target)
                if not os.path.basename(relative).startswith("."):
                    taken += 1
        subsets[size] = path
    return subsets


def tree_stats(path):
    sizes = [os.path.getsize(os.path.join(d, n)) for d, _, names in os.walk(path) for n in names]
    return len(sizes), sum(sizes), max(sizes)


def archive_names(root):
    return sorted(os.path.relpath(os.path.join(d, n), root) for d, _, names in os.walk(root) for n in names)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def date_header_length(path):
    """Bytes from the file's start to the end of its DateTimeOriginal text,
    following the same APP1/TIFF layout as the reader."""
    with open(path, "rb") as f:
        data = f.read(64 * 1024)
    tiff = data[12:]
    order = ">" if tiff[:2] == b"MM" else "<"

    def find(ifd, tag):
        count = struct.unpack_from(order + "H", tiff, ifd)[0]
        for i in range(count):
            entry_tag, _, _, value = struct.unpack_from(order + "HHII", tiff, ifd + 2 + 12 * i)
            if entry_tag == tag:
                return value
        raise ValueError("tag %x not found in %s" % (tag, path))

    return 12 + find(find(8, 0x8769), 0x9003) + 19


def bytes_read_to_date(program, photo, work):
    """strace of one filing: the read calls on the photo's first opening (the
    reader's) and how many bytes they returned."""
    archive = os.path.join(work, "strace-archive")
    trace = os.path.join(work, "strace.log")
    remove(archive)
    subprocess.run(["strace", "-f", "-o", trace, "-e", "trace=openat,read,close", program,
                    "--archive", archive, photo], check=True, capture_output=True)
    fd, calls, total = None, 0, 0
    with open(trace) as f:
        for line in f:
            if fd is None:
                m = re.search(r'openat\(AT_FDCWD, "%s", [^)]*\) = (\d+)' % re.escape(photo), line)
                if m:
                    fd = m.group(1)
            elif re.search(r"\bread\(%s, .*\) = (\d+)" % fd, line):
                calls += 1
                total += int(line.rsplit("=", 1)[1])
            elif re.search(r"\bclose\(%s\)" % fd, line):
                break
    remove(archive)
    return {"calls": calls, "bytes": total, "header": date_header_length(photo),
            "size": os.path.getsize(photo)}


def largest_photo(corpus):
    best = None
    for d, _, names in os.walk(corpus):
        for n in names:
            if n.lower().endswith((".jpg", ".jpeg")) and not n.startswith("."):
                p = os.path.join(d, n)
                with open(p, "rb") as f:
                    if f.read(4) != b"\xFF\xD8\xFF\xE1":
                        continue
                if best is None or os.path.getsize(p) > os.path.getsize(best):
                    best = p
    return best


def measure(args):
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    subsets = corpus_subsets(work, args.sizes, args.seed)
    exif_scratch = os.path.join(work, "exiftool-cwd")
    os.makedirs(exif_scratch, exist_ok=True)
    wine_env = dict(os.environ)
    times = {size: {key: [] for key, _ in TOOLS} for size in args.sizes}
    rss = {}
    same_job = {}
    for round_number in range(1, args.runs + 1):
        for size in args.sizes:
            src = subsets[size]
            log("round %d of %d, %d files" % (round_number, args.runs, size))
            copy, archive = os.path.join(work, "cp-out"), os.path.join(work, "archive")
            exif_archive, wine_archive = os.path.join(work, "exif-archive"), os.path.join(work, "wine-archive")
            steps = [
                ("cp", lambda: remove(copy), ["cp", "-r", src, copy], None),
                ("cp_sync", lambda: remove(copy), COPY_AND_SYNC + [src, copy], None),
                ("zorvane", lambda: remove(archive), [args.native, "--archive", archive, src], None),
                ("exiftool", lambda: remove(exif_archive),
                 ["exiftool", "-fast", "-q", "-q", "-r", "-if", "$DateTimeOriginal and $DateTimeOriginal !~ /^0000/",
                  "-o", ".", "-d", exif_archive + "/%Y/%m/%d/%Y%m%d-%H%M%S%%-.2c.jpg",
                  "-FileName<DateTimeOriginal", "-ext", "jpg", "-ext", "jpeg", src], exif_scratch),
                ("refile", None, [args.native, "--archive", archive, src], None),
            ]
            if round_number > args.slow_runs:
                steps = [step for step in steps if step[0] != "exiftool"]
            if args.windows and round_number <= args.slow_runs:
                steps += [
                    ("wine", lambda: remove(wine_archive),
                     ["wine", args.windows, "--archive", windows_path(wine_archive), windows_path(src)], None),
                    ("wine_refile", None,
                     ["wine", args.windows, "--archive", windows_path(wine_archive), windows_path(src)], None),
                ]
            for key, prepare, command, cwd in steps:
                if prepare:
                    prepare()
                seconds, kib = timed(command, cwd=cwd, env=wine_env)
                times[size][key].append(seconds)
                rss.setdefault(key, {}).setdefault(size, []).append(kib)
                if key == "exiftool" and round_number == 1:
                    same_job[size] = archive_names(exif_archive) == archive_names(archive)
                if key == "refile":
                    # The read floor over the very bytes that re-filing compared.
                    listing = os.path.join(work, "cat-list")
                    with open(listing, "wb") as f:
                        for tree in (src, archive):
                            for d, _, names in os.walk(tree):
                                for n in names:
                                    f.write(os.path.join(d, n).encode() + b"\0")
                    seconds, _ = timed(["sh", "-c", 'xargs -0 -a "$1" cat > /dev/null', "sh", listing])
                    times[size]["cat"].append(seconds)
                    seconds, _ = timed([sys.executable, "-c", READ_ONCE, listing])
                    times[size]["reader"].append(seconds)
            remove(copy)
            remove(exif_archive)
            remove(wine_archive)
    small = measure_small(args, work) if args.small_count else None
    largest = max(args.sizes)
    archive = os.path.join(work, "archive")
    count, total, biggest = tree_stats(subsets[largest])
    results = {
        "sizes": args.sizes,
        "runs": args.runs,
        "slow_runs": min(args.slow_runs, args.runs),
        "times": times,
        "median": {size: {k: statistics.median(v) for k, v in times[size].items() if v} for size in args.sizes},
        "max_rss_kib": {k: max(max(v) for v in by_size.values()) for k, by_size in rss.items()},
        "largest_corpus": {"files": count, "bytes": total, "largest_file": biggest,
                           "photos": len([1 for _, _, n in os.walk(archive) for _ in n])},
        "read_to_date": bytes_read_to_date(args.native, largest_photo(subsets[largest]), work),
        "nproc": os.cpu_count(),
        "same_job": all(same_job.values()),
        "small": small,
    }
    remove(archive)
    return results


def measure_small(args, work):
    """First filing of many small photos against its floors: where the cost
    per photo, not per byte, shows."""
    src = os.path.join(work, "small-%d-%dk" % (args.small_count, args.small_kib))
    stamp = src + ".done"
    if not os.path.exists(stamp):
        remove(src)
        log("writing a corpus of %d small photos" % args.small_count)
        make_corpus.make_corpus(src, args.small_count, args.seed, args.small_kib)
        open(stamp, "w").close()
    copy, archive = os.path.join(work, "small-cp-out"), os.path.join(work, "small-archive")
    times = {"cp": [], "cp_sync": [], "zorvane": []}
    for round_number in range(1, args.runs + 1):
        log("round %d of %d, %d small photos" % (round_number, args.runs, args.small_count))
        for key, out, command in [("cp", copy, ["cp", "-r", src, copy]),
                                  ("cp_sync", copy, COPY_AND_SYNC + [src, copy]),
                                  ("zorvane", archive, [args.native, "--archive", archive, src])]:
            remove(out)
            times[key].append(timed(command)[0])
            remove(out)
    count, total, _ = tree_stats(src)
    return {"files": count, "bytes": total, "times": times,
            "median": {k: statistics.median(v) for k, v in times.items()}}


def ratio(a, b):
    return a / b if b else float("nan")


def write_plot(results, path, data_dir):
    med = results["median"]
    sizes = results["sizes"]
    unit = med[max(sizes)]["cp"]
    keys = [(k, label) for k, label in TOOLS if k in med[sizes[0]]]
    data = os.path.join(data_dir, "plot.dat")
    with open(data, "w") as f:
        for size in sizes:
            f.write("%d %s\n" % (size, " ".join("%.4f" % ratio(med[size][k], unit) for k, _ in keys)))
    plots = ", ".join('"%s" using 1:%d with linespoints lw 2 title "%s"' % (data, i + 2, label)
                      for i, (_, label) in enumerate(keys))
    script = "\n".join([
        'set terminal pngcairo size 900,620 font "sans,10"',
        'set output "%s"' % path,
        'set title "Time against corpus size (1 = cp -r of the largest corpus, %d files)"' % max(sizes),
        'set xlabel "files in the corpus"',
        'set ylabel "time, relative"',
        "set key below maxrows 4 height 1",
        "set grid",
        "set logscale xy",
        "set xrange [%g:%g]" % (min(sizes) / 1.2, max(sizes) * 1.2),
        "set xtics (%s)" % ", ".join(str(size) for size in sizes),
        "plot " + plots,
    ])
    subprocess.run(["gnuplot"], input=script.encode(), check=True)


def target_rows(results):
    med = results["median"]
    largest = max(results["sizes"])
    m = med[largest]
    first = ratio(m["zorvane"], m["cp_sync"])
    refile = ratio(m["refile"], m["cat"])
    vs_exif = ratio(m["exiftool"], m["zorvane"])
    big = results["largest_corpus"]["largest_file"]
    limit_kib = (2 * big + 16 * MIB) / 1024
    peak_kib = max(results["max_rss_kib"]["zorvane"], results["max_rss_kib"]["refile"])
    rd = results["read_to_date"]
    mark = lambda ok: "met" if ok else "**not met**"
    rows = [("first filing within 1.3x of `cp -r && sync`", "%.2fx" % first, mark(first <= 1.3))]
    small = results.get("small")
    if small:
        s = small["median"]
        rows.append(("%d small photos (%.0f KiB on average): first filing within 2x of `cp -r && sync`"
                     % (small["files"], small["bytes"] / small["files"] / 1024),
                     "%.2fx (%.2fx of plain `cp -r`)" % (ratio(s["zorvane"], s["cp_sync"]), ratio(s["zorvane"], s["cp"])),
                     mark(ratio(s["zorvane"], s["cp_sync"]) <= 2)))
    return rows + [
        ("about 6x faster than ExifTool", "ExifTool takes %.1fx as long" % vs_exif, mark(vs_exif >= 6)),
        ("re-filing within 1.5x of reading the bytes once", "%.2fx" % refile, mark(refile <= 1.5)),
        ("peak memory at most 2 x largest photo + 16 MiB",
         "%.1f MiB of %.1f MiB allowed" % (peak_kib / 1024, limit_kib / 1024), mark(peak_kib <= limit_kib)),
        ("one read call to date a photo (its header up to the date text)",
         "%d bytes in %d read call(s); header %d bytes; file %d bytes" % (rd["bytes"], rd["calls"], rd["header"],
                                                                         rd["size"]),
         mark(rd["calls"] == 1 and rd["bytes"] >= rd["header"])),
    ]


def write_doc(results):
    med = results["median"]
    lc = results["largest_corpus"]
    lines = [BEGIN, "",
             "Measured by `bench/run.sh` on %d cores, warm cache, medians of %d rounds (%d for ExifTool and Wine); "
             "the largest corpus holds %d files (%d photos with a usable date), %.0f MiB, the largest %.1f MiB."
             % (results["nproc"], results["runs"], results["slow_runs"], lc["files"], lc["photos"], lc["bytes"] / MIB,
                lc["largest_file"] / MIB), "",
             "ExifTool's archives hold %s names as zorvane-file's." % (
                 "the same" if results["same_job"] else "**not** the same"), "",
             "### Targets (largest corpus)", "",
             "| target | measured | |", "|---|---|---|"]
    lines += ["| %s | %s | %s |" % row for row in target_rows(results)]
    lines += ["", "### Ratios by corpus size", "",
              "Each time divided by its floor or by zorvane-file's own time.", "",
              "| files | zorvane / (cp && sync) | zorvane / cp | ExifTool / cp | ExifTool / zorvane | re-filing / cat | "
              "re-filing / 64 KiB reader | Wine / native, first | Wine / native, re-filing |",
              "|---|---|---|---|---|---|---|---|---|"]
    for size in results["sizes"]:
        m = med[size]
        wine = "%.2f" % ratio(m["wine"], m["zorvane"]) if "wine" in m else "-"
        wine_re = "%.2f" % ratio(m["wine_refile"], m["refile"]) if "wine_refile" in m else "-"
        lines.append("| %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %s | %s |" % (
            size, ratio(m["zorvane"], m["cp_sync"]), ratio(m["zorvane"], m["cp"]), ratio(m["exiftool"], m["cp"]),
            ratio(m["exiftool"], m["zorvane"]), ratio(m["refile"], m["cat"]), ratio(m["refile"], m["reader"]),
            wine, wine_re))
    lines += ["", "![time against corpus size](%s)" % os.path.basename(PLOT), "", END]
    block = "\n".join(lines)
    with open(DOC) as f:
        text = f.read()
    if BEGIN in text and END in text:
        text = text[:text.index(BEGIN)] + block + text[text.index(END) + len(END):]
    else:
        text += "\n" + block + "\n"
    with open(DOC, "w") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True, help="zorvane-file, a Release build")
    parser.add_argument("--windows", help="zorvane-file.exe to run under Wine")
    parser.add_argument("--work", required=True, help="scratch folder for corpora and archives")
    parser.add_argument("--sizes", type=lambda s: [int(x) for x in s.split(",")], default=[100, 200, 400, 800])
    parser.add_argument("--runs", type=int, default=7, help="rounds of the quick commands")
    parser.add_argument("--slow-runs", type=int, default=3, help="rounds of ExifTool and Wine, the slow ones")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--small-count", type=int, default=10000, help="photos in the small-photo corpus (0: none)")
    parser.add_argument("--small-kib", type=int, default=35, help="typical size of a small photo in KiB")
    parser.add_argument("--no-doc", action="store_true", help="print the figures only")
    parser.add_argument("--from-results", action="store_true",
                        help="rewrite the figures from the work folder's last results, measuring nothing")
    args = parser.parse_args()
    args.native = os.path.abspath(args.native)
    args.sizes = sorted(args.sizes)

    saved = os.path.join(args.work, "results.json")
    if args.from_results:
        with open(saved) as f:
            results = json.load(f)
        results["median"] = {int(size): m for size, m in results["median"].items()}
    else:
        results = measure(args)
        with open(saved, "w") as f:
            json.dump(results, f, indent=1)
    for row in target_rows(results):
        print("%-70s %-60s %s" % row)
    if not args.no_doc:
        write_plot(results, PLOT, args.work)
        write_doc(results)
        log("figures written to", os.path.relpath(DOC, ROOT), "and", os.path.relpath(PLOT, ROOT))


if __name__ == "__main__":
    main()

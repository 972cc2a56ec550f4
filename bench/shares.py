#!/usr/bin/python3
"""Filing onto a share, as onto a NAS: a real sshd and a real Samba on
127.0.0.1, reached through a delaying TCP proxy (bench/delay_proxy.py) at
each round trip asked for, mounted as a Linux desktop mounts them: sshfs,
and gvfs's SMB client (kernel-free, FUSE). Side by side in each round,
the commands taking turns (the first filing first: the others use its
archive), a fresh archive for every round, medians over the rounds:

  file      zorvane-file, first filing into an empty archive
  refile    zorvane-file again into that archive (everything held)
  wipe      zorvane-file --safe-to-wipe of the source against it
  rsync     rsync -a --fsync
  cp        cp -r (no flush reaches the server)
  floor     8 copies in flight, each flushed: xargs -P8 dd conv=fsync
  read      the source and the archive's copies read once, 8 at a time:
            the floor of --safe-to-wipe, which reads both

Corpora: "large", photos of about 1.5 MB (bench/make_corpus.py), and
"small", photos of about 30 KB (bench/make_small_corpus.py). The sources
lie on the local disk (warm cache); every output goes to the share and is
removed on the server's side after its round.

--requests also mounts the sshfs share with sshfs_debug and counts, from
sshfs's own request log, the SFTP requests a photo costs for a first
filing, a re-filing, --safe-to-wipe and cp -r of the first files of the
large corpus, by kind. --jobs times some of the jobs alone.
Usage: see share.sh, which builds zorvane-file and calls this.
"""

import argparse
import collections
import contextlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import share as ssh_share  # noqa: E402
import smb  # noqa: E402
from delay_proxy import DelayProxy  # noqa: E402
from make_corpus import make_corpus  # noqa: E402
from make_small_corpus import make_small_corpus  # noqa: E402

MB = 1000 * 1000
JOBS = [  # key, label
    ("file", "`zorvane-file` first filing"),
    ("refile", "`zorvane-file` re-filing (everything held)"),
    ("wipe", "`zorvane-file --safe-to-wipe`"),
    ("rsync", "`rsync -a --fsync`"),
    ("cp", "`cp -r` (no flush reaches the server)"),
    ("floor", "8 flushed copies in flight (`xargs -P8 dd conv=fsync`): the floor"),
    ("read", "source and archive's copies read once, 8 at a time: the wipe check's floor"),
]
FLOOR = ('mkdir -p "$2" && xargs -0 -P8 -n2 sh -c \'exec dd if="$0" of="$1" bs=1M conv=fsync status=none\' < "$1"')
READ = 'xargs -0 -P8 -n16 cat < "$1" > /dev/null'


def log(*parts):
    print("share-bench:", *parts, file=sys.stderr, flush=True)


def files_below(folder):
    found = []
    for top, dirs, names in os.walk(folder):
        dirs.sort()
        found += [os.path.join(top, name) for name in sorted(names) if not name.startswith(".")]
    return found


def corpus(work, kind, count, seed):
    path = os.path.join(work, "%s-%d" % (kind, count))
    if not os.path.exists(path + ".done"):
        shutil.rmtree(path, ignore_errors=True)
        log("writing the %s corpus of %d" % (kind, count))
        if kind == "large":
            make_corpus(path, count, seed, 1465)
        else:
            make_small_corpus(path, count, 30, max(1, count // 20), seed)
        open(path + ".done", "w").close()
    files = files_below(path)
    return path, len(files), sum(os.path.getsize(f) for f in files)


def fresh(folder):
    """FOLDER, emptied: a server's keys and state are made anew each run."""
    shutil.rmtree(folder, ignore_errors=True)
    return folder


def write_list(path, names):
    with open(path, "wb") as f:
        f.write(b"".join(os.fsencode(n) + b"\0" for n in names))
    return path


class Share:
    """One mount of the exported folder, and where the server keeps it."""

    def __init__(self, name, mounted, exported, proxy, rsync=("-a",), rsync_exits=(0,)):
        self.name, self.mounted, self.exported, self.proxy = name, mounted, exported, proxy
        self.rsync = list(rsync)  # rsync's options besides --fsync
        self.rsync_exits = rsync_exits

    def clear(self):
        """Removes every output, on the server's side."""
        for entry in os.listdir(self.exported):
            shutil.rmtree(os.path.join(self.exported, entry), ignore_errors=True)


@contextlib.contextmanager
def sshfs_share(work, options=()):
    exported = os.path.join(work, "sshfs-exported")
    os.makedirs(exported, exist_ok=True)
    with ssh_share.ssh_server(fresh(os.path.join(work, "sshd"))) as server:
        proxy = DelayProxy(server.port)
        try:
            through = ssh_share.Server(server.folder, proxy.port, server.user_key)
            with through.mount(exported, os.path.join(work, "sshfs-mount"), options) as mounted:
                yield Share("sshfs", mounted, exported, proxy)
        finally:
            proxy.close()


@contextlib.contextmanager
def smb_share(work):
    """The Samba share mounted by GNOME's gvfs (gvfsd and gvfsd-fuse in a
    D-Bus session of their own), as a file manager mounts it, through the
    proxy's port. (rclone's SMB client without its write cache can't
    append to a file, which the sums' journal does; smbnetfs reaches no
    other port than 445.)"""
    exported = os.path.join(work, "smb-exported")
    os.makedirs(exported, exist_ok=True)
    port = ssh_share._free_port()
    with smb.smb_server(fresh(os.path.join(work, "smbd")), exported, port) as server:
        proxy = DelayProxy(port)
        runtime = fresh(os.path.join(work, "xdg"))
        os.makedirs(runtime, mode=0o700)
        mountpoint = os.path.join(work, "smb-mount")
        os.makedirs(mountpoint, exist_ok=True)
        script = os.path.join(work, "gvfs-session.sh")
        with open(script, "w") as f:
            f.write("\n".join([
                "#!/bin/sh", 'export XDG_RUNTIME_DIR="$1"; fuse="$2"',
                "%s --no-fuse & sleep 1" % smb.GVFSD, '%s -f "$fuse" & fused=$!' % smb.GVFSD_FUSE,
                "echo | gio mount -a smb://127.0.0.1:%d/%s || exit 1" % (proxy.port, smb.SHARE),
                "wait $fused", ""]))
        os.chmod(script, 0o755)
        shown = os.path.join(mountpoint, "smb-share:port=%d,server=127.0.0.1,share=%s" % (proxy.port, smb.SHARE))
        try:
            with server._daemon(["dbus-run-session", "--", script, runtime, mountpoint], mountpoint, shown,
                                name="gvfs") as (mounted, _):
                # gvfs refuses rsync's temporary (mkstemp) and every change
                # of permissions, which rsync reports with exit 23.
                yield Share("smb (gvfs)", mounted, exported, proxy, ("-rt", "--inplace"), (0, 23))
        finally:
            proxy.close()


def run(command, expect=(0,), proxy=None, turns=None):
    """Wall seconds of COMMAND after a sync; the proxy's turns it took are
    added to TURNS[0]."""
    subprocess.run(["sync"], check=True)
    before = proxy.turns if proxy else 0
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if turns is not None:
        turns.append(proxy.turns - before)
    if result.returncode not in expect:
        raise RuntimeError("%s: exit %d: %s" % (" ".join(command), result.returncode, result.stderr[-2000:]))
    return seconds


ROUNDS_RUN = [0]


def one_round(program, share, src, round_number, work, jobs):
    """Seconds and the proxy's turns of each job, in turns rotated by the
    round's number."""
    # A name never used before in this run: the client may still hold what
    # it saw under a name the server's side removed.
    ROUNDS_RUN[0] += 1
    tag = "r%d" % ROUNDS_RUN[0]
    archive = os.path.join(share.mounted, "archive-" + tag)
    sources = files_below(src)
    turns = collections.defaultdict(list)
    seconds = {"file": run([program, "--archive", archive, src], proxy=share.proxy, turns=turns["file"])}
    held = [os.path.join(archive, os.path.relpath(f, os.path.join(share.exported, "archive-" + tag)))
            for f in files_below(os.path.join(share.exported, "archive-" + tag))]
    held = [f for f in held if os.path.basename(f) != "manifest-sha256.txt"]
    floor_out = os.path.join(share.mounted, "floor-" + tag)
    pairs = []
    for i, f in enumerate(sources):
        pairs += [f, os.path.join(floor_out, "%05d-%s" % (i, os.path.basename(f)))]
    pairs_list = write_list(os.path.join(work, "floor.list"), pairs)
    read_list = write_list(os.path.join(work, "read.list"), sources + held)
    commands = {
        "refile": [program, "--archive", archive, src],
        "wipe": [program, "--safe-to-wipe", "--archive", archive, src],
        "rsync": ["rsync"] + share.rsync + ["--fsync", src + "/", os.path.join(share.mounted, "rsync-" + tag) + "/"],
        "cp": ["cp", "-r", src, os.path.join(share.mounted, "cp-" + tag)],
        "floor": ["sh", "-c", FLOOR, "sh", pairs_list, floor_out],
        "read": ["sh", "-c", READ, "sh", read_list],
    }
    keys = [key for key in commands if key in jobs]
    shift = round_number % len(keys)
    for key in keys[shift:] + keys[:shift]:
        # The safe-to-wipe check says 1 where some file is not a photo it files.
        expect = {"wipe": (0, 1), "rsync": share.rsync_exits}.get(key, (0,))
        seconds[key] = run(commands[key], expect, share.proxy, turns[key])
    share.clear()
    return seconds, {key: value[0] for key, value in turns.items()}


def measure(program, share, corpora, rtts, rounds, work, jobs):
    """{(rtt, corpus kind): {job: median seconds}} and {corpus kind: {job:
    median turns at the proxy}} at the last round trip."""
    figures, turned = {}, {}
    for rtt in rtts:
        share.proxy.rtt_ms = rtt
        for kind, (src, count, size) in corpora.items():
            times, turns = collections.defaultdict(list), collections.defaultdict(list)
            for r in range(rounds):
                log("%s, %g ms, %s corpus, round %d" % (share.name, rtt, kind, r + 1))
                seconds, round_turns = one_round(program, share, src, r, work, jobs)
                for key, value in seconds.items():
                    times[key].append(value)
                    turns[key].append(round_turns[key])
            figures[(rtt, kind)] = {key: statistics.median(values) for key, values in times.items()}
            turned[kind] = {key: statistics.median(values) for key, values in turns.items()}
    return figures, turned


SFTP_REQUEST = re.compile(r"\[\d+\]\s+([A-Z_]+)\s")


def count_requests(program, work, src, photos):
    """{command: {request kind: count per photo}} from sshfs's request log,
    for a first filing, a re-filing, --safe-to-wipe and cp -r of PHOTOS
    photos of SRC."""
    sample = os.path.join(work, "request-sample")
    shutil.rmtree(sample, ignore_errors=True)
    for i, f in enumerate(files_below(src)[:photos]):
        os.makedirs(os.path.join(sample, os.path.dirname(os.path.relpath(f, src))), exist_ok=True)
        shutil.copy2(f, os.path.join(sample, os.path.relpath(f, src)))
    counted = {}
    exported = os.path.join(work, "sshfs-exported")
    os.makedirs(exported, exist_ok=True)
    with ssh_share.ssh_server(fresh(os.path.join(work, "sshd-requests"))) as server:
        mountpoint = os.path.join(work, "sshfs-debug-mount")
        os.makedirs(mountpoint, exist_ok=True)
        for key, command in (("file", [program, "--archive", os.path.join(mountpoint, "archive"), sample]),
                             ("refile", [program, "--archive", os.path.join(mountpoint, "archive"), sample]),
                             ("wipe", [program, "--safe-to-wipe", "--archive", os.path.join(mountpoint, "archive"), sample]),
                             ("cp", ["cp", "-r", sample, os.path.join(mountpoint, "cp")])):
            debug_log = os.path.join(work, "sshfs-debug-%s.log" % key)
            with open(debug_log, "w") as out:
                daemon = subprocess.Popen(
                    ["sshfs", "-f", "root@127.0.0.1:" + exported, mountpoint, "-p", str(server.port),
                     "-o", "sshfs_debug", "-o", "IdentityFile=" + server.user_key, "-o", "StrictHostKeyChecking=no",
                     "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-o", "LogLevel=ERROR"],
                    stdout=out, stderr=subprocess.STDOUT)
            try:
                smb._wait_for(lambda: os.path.ismount(mountpoint), "sshfs")
                with open(debug_log) as f:
                    f.seek(0, 2)
                    start = f.tell()
                run(command, expect=(0, 1) if key == "wipe" else (0,))
                with open(debug_log) as f:
                    f.seek(start)
                    kinds = collections.Counter(m.group(1) for m in map(SFTP_REQUEST.match, f) if m)
            finally:
                smb._unmount(mountpoint)
                ssh_share.end(daemon)
            counted[key] = {kind: n / photos for kind, n in kinds.items()}
            if key == "cp":
                shutil.rmtree(os.path.join(exported, "cp"), ignore_errors=True)
    shutil.rmtree(os.path.join(exported, "archive"), ignore_errors=True)
    return counted


def print_table(share, corpora, figures, rtts, jobs):
    print("\n### %s (rsync %s --fsync)\n" % (share.name, " ".join(share.rsync)))
    for rtt in rtts:
        head = "| job (%g ms round trip) |" % rtt
        rule = "|---|"
        for kind, (_, count, size) in corpora.items():
            head += " %d photos of %.2f MB: s | files/s | MB/s |" % (count, size / count / MB)
            rule += "---|---|---|"
        print(head)
        print(rule)
        for key, label in JOBS:
            if key not in jobs:
                continue
            line = "| %s |" % label
            for kind, (_, count, size) in corpora.items():
                s = figures[(rtt, kind)][key]
                line += " %.2f | %.0f | %.1f |" % (s, count / s, size / MB / s)
            print(line)
        ratios = []
        for kind in corpora:
            f = figures[(rtt, kind)]
            if len(f) < len(JOBS):
                continue
            ratios.append("%s: first filing %.2fx the floor, %.2fx rsync; re-filing %.2fx the first filing; "
                          "--safe-to-wipe %.2fx its floor" % (kind, f["file"] / f["floor"], f["file"] / f["rsync"],
                                                               f["refile"] / f["file"], f["wipe"] / f["read"]))
        print("\n" + "; ".join(ratios) + ".\n" if ratios else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True, help="the zorvane-file to time")
    parser.add_argument("--work", required=True, help="scratch folder (corpora, servers, mounts)")
    parser.add_argument("--large", type=int, default=200, help="photos of about 1.5 MB (default 200)")
    parser.add_argument("--small", type=int, default=2000, help="photos of about 30 KB (default 2000)")
    parser.add_argument("--rtts", default="0,2,5", help="round trips added by the proxy, ms (default 0,2,5)")
    parser.add_argument("--runs", type=int, default=3, help="rounds, medians taken (default 3)")
    parser.add_argument("--shares", default="sshfs,smb", help="sshfs, smb or both (default)")
    parser.add_argument("--requests", type=int, default=0, metavar="N",
                        help="also count sshfs requests a photo over N photos of the large corpus")
    parser.add_argument("--jobs", default=",".join(key for key, _ in JOBS),
                        help="the jobs to time (default all; the first filing is always run)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    program = os.path.abspath(args.native)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    rtts = [float(x) for x in args.rtts.split(",")]
    jobs = set(args.jobs.split(",")) | {"file"}
    corpora = {}
    for kind, count in (("large", args.large), ("small", args.small)):
        if count:
            corpora[kind] = corpus(work, kind, count, args.seed)
    mounts = {"sshfs": lambda: sshfs_share(work), "smb": lambda: smb_share(work)}
    for name in args.shares.split(","):
        with mounts[name]() as mounted:
            mounted.clear()
            figures, turned = measure(program, mounted, corpora, rtts, args.runs, work, jobs)
        print_table(mounted, corpora, figures, rtts, jobs)
        print("Turns at the proxy a file at %g ms (the client sending again after an answer): " % rtts[-1] + "; ".join(
            "%s: %s" % (kind, ", ".join("%s %.1f" % (key, n / corpora[kind][1]) for key, n in turns.items()))
            for kind, turns in turned.items()) + ".")
    if args.requests:
        counted = count_requests(program, work, corpora["large"][0], args.requests)
        print("\n| sshfs requests a photo (%d photos) | all | by kind |\n|---|---|---|" % args.requests)
        for key, kinds in counted.items():
            detail = ", ".join("%s %.1f" % (k, n) for k, n in sorted(kinds.items(), key=lambda kv: -kv[1]))
            print("| %s | %.1f | %s |" % (key, sum(kinds.values()), detail))


if __name__ == "__main__":
    main()

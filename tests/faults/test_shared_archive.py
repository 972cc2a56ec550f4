"""An archive on a share that two machines file into at once, as on a NAS:
an sshd of the test's own on 127.0.0.1 exports one folder, mounted twice
through sshfs, one mount for each machine played, with hard links and
without them (-o disable_hardlink, as on many SMB shares: there each copy's
name is first reserved by an exclusive create on the server). Each
machine's runs name their own host (ZORVANE_TEST_HOST), so neither may take
the other's copies in progress for leftovers.

- two runs at once, in the same, reversed and overlapping orders, over
  photos of many seconds and over 40 photos of one second: every photo a
  run reports copied is held whole under the name it reported; no photo
  is held twice; the same order both exit 0; where a run failed a photo
  (another photo took its planned name), a run after them files it, and a
  third finds every photo held; then every photo is held once, numbered
  from -00, with nothing else left, and --verify passes;
- a photo held on the share is told by its sum, its copy unread (one
  whose copy changed since is held), under any number of its second; the
  wipe check reads the copy, and a changed one is not safe to wipe;
- one machine's run killed part-way while the other files: nothing held
  twice, and that machine's next run removes what its killed run left;
- a cut of the server's disk 1 s after a run returned: every photo the run
  reported filed is whole in the image copied at that moment;
- the sshfs daemon killed right after a run: mounted again, --verify passes;
- --safe-to-wipe through the share decides as the dry run, in its order.
- bursts filed onto the share, whose copies are written several at once,
  get the numbers they get on a local disk, one copy at a time, and a dry
  run on the share plans the same.

Usage: test_shared_archive.py ZORVANE_FILE ZORVANE_FILE_NAMED_TEMPS
[unittest arguments...] (see fault_case.py). Runs as root only, with FUSE,
sshd and sshfs; skips otherwise, saying what is missing.
"""
import hashlib
import os
import shutil
import signal
import subprocess
import time

import cli_support
import exif_jpeg
import fault_case
import fault_figures
import mounts
import share
from archive_check import ArchiveState, damage, incompleteness
from fault_photos import Photo, write_photo_set

PHOTOS = 24
BURST = 40
TRIALS = 2
KILL_TRIALS = 4
IMAGE_MIB = 96
CUT_AFTER_SECONDS = 1
# Without hard links, a copy's name is reserved first; with them, linked.
LINKS = [("hard links", ()), ("no hard links", ("disable_hardlink",))]
HOSTS = ("alpha", "beta")
RUN_TIMEOUT = 600


def write_burst(folder, rng, count):
    """COUNT photos all taken in one second, of different bytes."""
    made = []
    for i in range(count):
        date19 = "2016:03:05 12:00:00"
        data = exif_jpeg.photo(date19, rng.randbytes(rng.randint(16 * 1024, 96 * 1024)))
        path = os.path.join(folder, "SAME_%03d.JPG" % i)
        os.makedirs(folder, exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        made.append(Photo(path, date19, hashlib.sha256(data).hexdigest()))
    return made


def orders(photos):
    """The two machines' lists of sources: the same order, reversed, and
    overlapping two thirds each."""
    paths = sorted(p.path for p in photos)
    third = len(paths) // 3
    return [("same order", paths, paths), ("reversed", paths, paths[::-1]),
            ("overlapping", paths[:2 * third + 1], paths[third:])]


class SharedArchiveTest(fault_case.FaultCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        self.server = share.serve_for(self, fault_figures.skip, fault_case.NAMED_TEMPS_PROGRAM)

    def start(self, host, archive, sources, report):
        env = dict(os.environ, ZORVANE_TEST_HOST=host)
        return subprocess.Popen([fault_case.NAMED_TEMPS_PROGRAM, "-q", "--report", report, "--archive", archive]
                                + list(sources), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)

    def finish(self, process):
        stdout, stderr = process.communicate(timeout=RUN_TIMEOUT)
        return subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)

    def fresh_export(self):
        exported = self.path("export")
        shutil.rmtree(exported, ignore_errors=True)
        os.makedirs(exported)
        return exported

    def verify_afresh(self, exported, options):
        """--verify through a mount made for it, as a later look from any
        machine."""
        with self.server.mount(exported, self.path("later"), options) as later:
            return self.verify(os.path.join(later, "photo"))

    def verify(self, archive):
        return subprocess.run([fault_case.PROGRAM, "--verify", "--archive", archive], capture_output=True, text=True,
                              timeout=RUN_TIMEOUT)

    def check_reports(self, archive, truth, photos, report, what):
        """Every copy the report names (below ARCHIVE, as the run saw it) is
        whole under that name in TRUTH (the archive on the server); the
        details of the photos it failed."""
        by_path = {p.path: p for p in photos}
        state = ArchiveState(truth)
        failed = []
        for record in cli_support.read_report(report):
            if record["outcome"] == "copied":
                name = os.path.relpath(record["archive"], archive) if os.path.isabs(record["archive"]) \
                    else record["archive"]
                self.assertEqual(state.named.get(name.replace(os.sep, "/")), by_path[record["path"]].digest,
                                 "%s: %s reported copied to %s" % (what, record["path"], name))
            elif record["outcome"] == "failed":
                failed.append(record["detail"])
        return failed

    def test_two_machines_filing_at_once_hold_each_photo_once(self):
        sets = [("photos of many seconds", write_photo_set(self.path("many"), self.rng, PHOTOS, 16 * 1024,
                                                           256 * 1024)),
                ("40 photos of one second", write_burst(self.path("burst"), self.rng, BURST))]
        for links, options in LINKS:
            for set_name, photos in sets:
                for order, first, second in orders(photos):
                    for trial in range(TRIALS):
                        what = "%s, %s, %s, trial %d" % (links, set_name, order, trial + 1)
                        with self.subTest(what):
                            self.file_at_once(what, options, photos, order, first, second)

    def file_at_once(self, what, options, photos, order, first, second):
        exported = self.fresh_export()
        truth = os.path.join(exported, "photo")
        started = time.monotonic()
        with self.server.mount(exported, self.path("alpha"), options) as a, \
                self.server.mount(exported, self.path("beta"), options) as b:
            archives = [os.path.join(a, "photo"), os.path.join(b, "photo")]
            reports = [self.path("alpha.jsonl"), self.path("beta.jsonl")]
            runs = [self.start(host, archive, sources, report)
                    for host, archive, sources, report in zip(HOSTS, archives, (first, second), reports)]
            results = [self.finish(run) for run in runs]
            took = time.monotonic() - started
            failed = []
            for host, archive, report, result in zip(HOSTS, archives, reports, results):
                self.assertIn(result.returncode, (0, 1), "%s on %s: %s" % (what, host, result.stderr[-3000:]))
                details = self.check_reports(archive, truth, photos, report, "%s on %s" % (what, host))
                self.assertEqual(result.returncode != 0, bool(details), result.stderr[-3000:])
                failed += details
            self.assertEqual(damage(ArchiveState(truth), photos), [], what)
            if order == "same order":
                self.assertEqual([r.returncode for r in results], [0, 0], [r.stderr[-3000:] for r in results])
            # Only a photo whose planned name another photo took fails.
            self.assertEqual([d for d in failed if "took the archive name" not in d], [], what)
            # A run after them files what failed, on the other machine.
            after = subprocess.run([fault_case.NAMED_TEMPS_PROGRAM, "-q", "--archive", archives[1]]
                                   + [p.path for p in photos], capture_output=True, text=True, timeout=RUN_TIMEOUT,
                                   env=dict(os.environ, ZORVANE_TEST_HOST=HOSTS[1]))
            self.assertEqual(after.returncode, 0, after.stderr[-3000:])
            # And a third finds every photo held, wherever the two runs left
            # it in its second, copying nothing into a number left free.
            third = subprocess.run([fault_case.NAMED_TEMPS_PROGRAM, "-q", "--report", self.path("third.jsonl"),
                                    "--archive", archives[0]] + [p.path for p in photos], capture_output=True,
                                   text=True, timeout=RUN_TIMEOUT, env=dict(os.environ, ZORVANE_TEST_HOST=HOSTS[0]))
            self.assertEqual(third.returncode, 0, third.stderr[-3000:])
            self.assertEqual({r["outcome"] for r in cli_support.read_report(self.path("third.jsonl"))},
                             {"already-held"}, what)
        # Read on the server: each mount's sshfs keeps what it listed for a
        # while, and may still list names the other machine removed.
        state = ArchiveState(truth)
        verify = self.verify_afresh(exported, options)
        fault_figures.report(self, "%s (seed %d): %d photos, %d failed by a name another photo took, in %.1f s; "
                             "exits %s" % (what, self.seed, len(photos), len(failed), took,
                                           [r.returncode for r in results]))
        self.assertEqual(damage(state, photos) + incompleteness(state, photos), [], what)
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)

    def test_held_on_a_share_is_told_by_the_sum_and_the_wipe_check_reads_the_copy(self):
        photos = write_burst(self.path("burst"), self.rng, 6)
        sources = sorted(p.path for p in photos)
        with self.server.mount(self.fresh_export(), self.path("alpha"), ()) as a:
            archive = os.path.join(a, "photo")
            day = os.path.join(archive, "2016", "03", "05")
            first = subprocess.run([fault_case.PROGRAM, "-q", "--archive", archive] + sources, capture_output=True,
                                   text=True, timeout=RUN_TIMEOUT)
            self.assertEqual(first.returncode, 0, first.stderr[-3000:])
            # -00 freed below the rest, and a byte of -01's copy changed since
            # it was filed: the sum tells what was filed, not what is there.
            os.remove(os.path.join(day, "20160305-120000-00.jpg"))
            with open(os.path.join(day, "20160305-120000-01.jpg"), "r+b") as changed:
                changed.seek(-10, os.SEEK_END)
                byte = changed.read(1)
                changed.seek(-10, os.SEEK_END)
                changed.write(bytes([byte[0] ^ 1]))
            report = self.path("again.jsonl")
            again = subprocess.run([fault_case.PROGRAM, "-q", "--report", report, "--archive", archive]
                                   + sources[1:], capture_output=True, text=True, timeout=RUN_TIMEOUT)
            self.assertEqual(again.returncode, 0, again.stderr[-3000:])
            held = {os.path.basename(r["path"]): (r["outcome"], os.path.basename(r["archive"]))
                    for r in cli_support.read_report(report)}
            self.assertEqual(held, {os.path.basename(path): ("already-held", "20160305-120000-%02d.jpg" % (i + 1))
                                    for i, path in enumerate(sources[1:])})
            for given, safe in ((sources[2:], True), (sources[1:2], False)):
                wipe = subprocess.run([fault_case.PROGRAM, "--safe-to-wipe", "--archive", archive] + given,
                                      capture_output=True, text=True, timeout=RUN_TIMEOUT)
                self.assertEqual(wipe.returncode, 0 if safe else 1, wipe.stdout + wipe.stderr)

    def test_a_killed_run_on_one_machine_is_cleaned_by_its_next_and_never_by_the_other(self):
        photos = write_photo_set(self.path("src"), self.rng, PHOTOS, 64 * 1024, 512 * 1024)
        sources = sorted(p.path for p in photos)
        for links, options in LINKS:
            for trial in range(KILL_TRIALS):
                what = "%s, trial %d" % (links, trial + 1)
                with self.subTest(what):
                    exported = self.fresh_export()
                    truth = os.path.join(exported, "photo")
                    with self.server.mount(exported, self.path("alpha"), options) as a, \
                            self.server.mount(exported, self.path("beta"), options) as b:
                        archives = [os.path.join(a, "photo"), os.path.join(b, "photo")]
                        killed = self.start(HOSTS[1], archives[1], sources[::-1], self.path("beta.jsonl"))
                        filing = self.start(HOSTS[0], archives[0], sources, self.path("alpha.jsonl"))
                        time.sleep(self.rng.uniform(0.05, 0.8))
                        killed.send_signal(signal.SIGKILL)
                        self.finish(killed)
                        result = self.finish(filing)
                        self.assertIn(result.returncode, (0, 1), result.stderr[-3000:])
                        self.check_reports(archives[0], truth, photos, self.path("alpha.jsonl"), what)
                        between = ArchiveState(truth)
                        self.assertEqual(damage(between, photos), [], what)
                        left = len(between.temps)
                        again = subprocess.run([fault_case.NAMED_TEMPS_PROGRAM, "-q", "--archive", archives[1]]
                                               + sources, capture_output=True, text=True, timeout=RUN_TIMEOUT,
                                               env=dict(os.environ, ZORVANE_TEST_HOST=HOSTS[1]))
                        self.assertEqual(again.returncode, 0, again.stderr[-3000:])
                    state = ArchiveState(truth)
                    verify = self.verify_afresh(exported, options)
                    fault_figures.report(self, "%s (seed %d): the other machine's run exit %d; %d temporaries and "
                                         "reservations left by the kill, %d after its machine's next run"
                                         % (what, self.seed, result.returncode, left, len(state.temps)))
                    self.assertEqual(damage(state, photos), [], what)
                    self.assertEqual(state.temps, [], what)
                    self.assertEqual(sorted(state.named.values()), sorted(p.digest for p in photos), what)
                    self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)

    def test_every_photo_reported_filed_is_whole_after_a_cut_of_the_servers_disk(self):
        self.require_mounts()
        photos = write_photo_set(self.path("src"), self.rng, PHOTOS, 64 * 1024, 1024 * 1024)
        for links, options in LINKS:
            with self.subTest(links):
                image, cut, disk = self.path("disk.img"), self.path("cut.img"), self.path("disk")
                mounts.make_ext4_image(image, IMAGE_MIB)
                with mounts.loop_mount(image, disk):
                    with self.server.mount(disk, self.path("alpha"), options) as a:
                        archive = os.path.join(a, "photo")
                        result = subprocess.run([fault_case.PROGRAM, "--archive", archive, self.path("src")],
                                                capture_output=True, text=True, timeout=RUN_TIMEOUT)
                        self.assertEqual(result.returncode, 0, result.stderr[-3000:])
                        time.sleep(CUT_AFTER_SECONDS)
                        shutil.copyfile(image, cut)
                        live = ArchiveState(archive)
                with mounts.loop_mount(cut, self.path("cut"), "ro"):
                    after = ArchiveState(os.path.join(self.path("cut"), "photo"))
                counts, _ = cli_support.summary_counts(result)
                lost = sorted(n for n, digest in live.named.items() if after.named.get(n) != digest)
                fault_figures.report(self, "cut of the server's disk under sshfs, %s (seed %d): %d photos reported "
                                     "filed, %d of them whole after the cut" % (links, self.seed, counts[1],
                                                                                len(live.named) - len(lost)))
                self.assertEqual(counts[1], len(photos))
                self.assertEqual(damage(live, photos) + incompleteness(live, photos), [])
                self.assertEqual(lost, [], "reported filed but not whole after the cut")
                self.assertEqual(damage(after, photos), [])
                os.remove(image)
                os.remove(cut)

    def test_nothing_is_left_behind_when_the_sshfs_daemon_is_killed_after_a_run(self):
        photos = write_photo_set(self.path("src"), self.rng, PHOTOS, 64 * 1024, 512 * 1024)
        for links, options in LINKS:
            with self.subTest(links):
                exported = self.fresh_export()
                with self.server.mount(exported, self.path("alpha"), options) as a:
                    result = subprocess.run([fault_case.PROGRAM, "--archive", os.path.join(a, "photo"),
                                             self.path("src")], capture_output=True, text=True, timeout=RUN_TIMEOUT)
                    self.assertEqual(result.returncode, 0, result.stderr[-3000:])
                    daemon = mounts.fuse_daemon_of(a, ("sshfs",))
                    self.assertIsNotNone(daemon, "the sshfs daemon")
                    os.kill(daemon, signal.SIGKILL)
                with self.server.mount(exported, self.path("alpha"), options) as a:
                    archive = os.path.join(a, "photo")
                    state = ArchiveState(archive)
                    verify = self.verify(archive)
                fault_figures.report(self, "sshfs daemon killed after a run, %s (seed %d): %d photos held, "
                                     "--verify exit %d" % (links, self.seed, len(state.named), verify.returncode))
                self.assertEqual(damage(state, photos) + incompleteness(state, photos), [])
                self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)

    def test_the_safe_to_wipe_check_on_the_share_decides_as_the_dry_run_in_its_order(self):
        """On a share the check compares several photos with their copies at
        a time; the dry run, one by one: the same decisions, in the same
        order, a copy changed on the server and one gone among them. The
        one difference: the dry run, as filing, takes the changed copy for
        held by its kept sum, unread; the check reads it."""
        sources = [self.path("burst"), self.path("many")]
        write_burst(sources[0], self.rng, 12)
        write_photo_set(sources[1], self.rng, 8, 16 * 1024, 256 * 1024)
        exported = self.fresh_export()
        truth = os.path.join(exported, "photo")
        with self.server.mount(exported, self.path("alpha")) as a:
            filed = subprocess.run([fault_case.PROGRAM, "-q", "--archive", os.path.join(a, "photo")] + sources,
                                   capture_output=True, text=True, timeout=RUN_TIMEOUT)
            self.assertEqual(filed.returncode, 0, filed.stderr[-3000:])
        names = sorted(ArchiveState(truth).named)
        with open(os.path.join(truth, names[3]), "r+b") as f:
            f.seek(os.path.getsize(f.name) // 2)
            byte = f.read(1)
            f.seek(-1, os.SEEK_CUR)
            f.write(bytes([byte[0] ^ 1]))
        os.remove(os.path.join(truth, names[-2]))
        decided = {}
        with self.server.mount(exported, self.path("beta")) as b:
            for mode, status in (("--safe-to-wipe", 1), ("--dry-run", 0)):
                report = self.path(mode.strip("-") + ".jsonl")
                result = subprocess.run([fault_case.PROGRAM, mode, "-q", "--report", report, "--archive",
                                         os.path.join(b, "photo")] + sources, capture_output=True, text=True,
                                        timeout=RUN_TIMEOUT)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr[-3000:])
                decided[mode] = [(r["path"], r["outcome"], r.get("archive")) for r in cli_support.read_report(report)]
        changed = os.path.join(b, "photo", names[3])
        wiped = decided["--safe-to-wipe"]
        self.assertEqual(len(wiped), 20)
        self.assertEqual([d[1] for d in wiped].count("already-held"), 18, wiped)
        self.assertNotIn(changed, [d[2] for d in wiped if d[1] == "already-held"])
        trusting = [(path, "copied", None) if archive == changed else (path, outcome, archive)
                    for path, outcome, archive in decided["--dry-run"]]
        self.assertEqual([(p, o) for p, o, _ in wiped], [(p, o) for p, o, _ in trusting])
        self.assertEqual([d for d in wiped if d[1] == "already-held"], [d for d in trusting if d[1] == "already-held"])


    def filed_names(self, archive, sources, dry_run=False):
        """{source: the archive name below ARCHIVE its report gives} of a
        run filing SOURCES, each reported copied (or, in a dry run, to be)."""
        report = self.path("numbers-report.jsonl")
        result = subprocess.run([fault_case.PROGRAM, "-q", "--report", report, "--archive", archive]
                                + (["--dry-run"] if dry_run else []) + list(sources),
                                capture_output=True, text=True, timeout=RUN_TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr)
        names = {}
        for record in cli_support.read_report(report):
            self.assertEqual(record["outcome"], "copied", record)
            names[record["path"]] = os.path.relpath(record["archive"], archive)
        os.remove(report)
        return names

    def test_bursts_are_numbered_alike_with_copies_in_flight_and_one_at_a_time(self):
        burst = write_burst(self.path("burst"), self.rng, BURST)
        many = write_photo_set(self.path("many"), self.rng, PHOTOS, 16 * 1024, 96 * 1024)
        paths = sorted(p.path for p in burst)
        # (case, sources filed first, then the sources whose numbers are compared)
        cases = [
            ("a burst into an empty archive", [], paths),
            ("a burst whose every other photo is held", paths[::2], paths),
            ("a burst reversed after its first third", paths[:BURST // 3], paths[::-1]),
            ("a burst and photos of many seconds in many day folders", [],
             paths + sorted(p.path for p in many)),
        ]
        for case, before, sources in cases:
            with self.subTest(case):
                exported = self.fresh_export()
                local = self.path("local")
                shutil.rmtree(local, ignore_errors=True)
                with self.server.mount(exported, self.path("numbers")) as mounted:
                    shared = os.path.join(mounted, "photo")
                    if before:
                        self.filed_names(local, before)
                        self.filed_names(shared, before)
                    held = set(before)
                    fresh = [p for p in sources if p not in held]
                    planned = self.filed_names(shared, fresh, dry_run=True)
                    one_at_a_time = self.filed_names(local, fresh)
                    in_flight = self.filed_names(shared, fresh)
                self.assertEqual(in_flight, one_at_a_time, case)
                self.assertEqual(planned, in_flight, case)
                self.assertEqual(ArchiveState(os.path.join(exported, "photo")).named, ArchiveState(local).named, case)


if __name__ == "__main__":
    fault_case.main(__doc__)

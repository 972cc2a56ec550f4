"""Two machines naming one photo each into one name of a share without hard
links (sshfs -o disable_hardlink, as on many SMB shares, where a name is
reserved by an exclusive create), one of them stopped (SIGSTOP, by strace
as it enters a step of the naming) for longer than every wait of the
other, which files meanwhile, and then let go on:

- before its exclusive create (its claim on the name made), after it (its
  text not yet written), before the rename of its claim over it, and
  after it;
- each with the other machine's clock as it is, and 25 hours ahead, so
  that the stopped run's claim looks a day old there and is taken.

After both: every photo a run reported copied is whole under the name it
reported, on the server; the two photos are held, each once; no run
removed or renamed over the other's photo; nothing is left behind but
what a later run of the stopped machine removes.

Usage: test_pause_steps.py ZORVANE_FILE ZORVANE_FILE_NAMED_TEMPS
[unittest arguments...] (see fault_case.py). Runs as root only, with FUSE,
sshd, sshfs and strace; skips otherwise, saying what is missing.
"""
import ctypes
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
import share
from archive_check import ArchiveState, damage
from fault_photos import Photo
from step_kills import traced_environment

DATE = "2016:03:05 12:00:00"
NAME = "2016/03/05/20160305-120000-00.jpg"
# Longer than every wait of the other run: a reservation watched 5 s, a
# mount's old view 3 s.
STOPPED_SECONDS = 7
DAY_AHEAD = 25 * 60 * 60
RUN_TIMEOUT = 120
PR_SET_CHILD_SUBREAPER = 36
# Each step, as the system call strace stops the run after (the signal
# arrives as the call returns), and whether only its use on the archive
# name counts: the first rename of a run is its temporary's to its claim.
STEPS = [("before its exclusive create, its claim made", "renameat", False),
         ("after its create, its text not written", "openat", True),
         ("after its text, before the rename of its claim over it", "write", True),
         ("after that rename, before the name's flush", "renameat", True)]
CLOCKS = [("the other machine's clock as its own", 0), ("the other machine's clock a day ahead", DAY_AHEAD)]


def photo(folder, label, rng):
    os.makedirs(folder, exist_ok=True)
    data = exif_jpeg.photo(DATE, rng.randbytes(rng.randint(16 * 1024, 64 * 1024)))
    path = os.path.join(folder, label + ".JPG")
    with open(path, "wb") as f:
        f.write(data)
    return Photo(path, DATE, hashlib.sha256(data).hexdigest())


def plainly_stopped(pid):
    """Stopped as any process is, no tracer's stop."""
    try:
        with open("/proc/%d/status" % pid) as f:
            return any(line.startswith("State:") and line.split()[1] == "T" for line in f)
    except OSError:
        return False


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


class PauseStepTest(fault_case.FaultCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        if not shutil.which("strace"):
            fault_figures.skip(self, "needs strace")
        self.server = share.serve_for(self, fault_figures.skip, fault_case.NAMED_TEMPS_PROGRAM)
        # A stopped run whose strace ended becomes this test's child, in a
        # process group of its own that is never orphaned: an orphaned
        # group's stopped processes are sent SIGHUP and SIGCONT.
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    def run_env(self, host, ahead=0):
        env = dict(traced_environment(), ZORVANE_TEST_HOST=host)
        if ahead:
            env["ZORVANE_TEST_CLOCK_AHEAD"] = str(ahead)
        return env

    def command(self, archive, source, report):
        return [fault_case.NAMED_TEMPS_PROGRAM, "-q", "--report", report, "--archive", archive, source]

    def test_a_run_stopped_at_each_step_of_naming_never_loses_the_other_runs_photo(self):
        for step, call, on_name in STEPS:
            for clock, ahead in CLOCKS:
                what = "stopped %s, %s" % (step, clock)
                with self.subTest(what):
                    self.assertTrue(any(self.stop_at(what, call, on_name, ahead) for _ in range(3)),
                                    "%s: the run could not be kept stopped" % what)

    def stop_at(self, what, call, on_name, ahead):
        """True once the case ran with the run kept stopped."""
        exported = self.path("export")
        shutil.rmtree(exported, ignore_errors=True)
        os.makedirs(exported)
        truth = os.path.join(exported, "photo")
        photos = [photo(self.path("a"), "A", self.rng), photo(self.path("b"), "B", self.rng)]
        options = ("disable_hardlink",)
        with self.server.mount(exported, self.path("alpha"), options) as a, \
                self.server.mount(exported, self.path("beta"), options) as b:
            archives = [os.path.join(a, "photo"), os.path.join(b, "photo")]
            reports = [self.path("alpha.jsonl"), self.path("beta.jsonl")]
            name = os.path.join(archives[0], NAME)
            trace = self.path("trace")
            if os.path.exists(trace):
                os.remove(trace)
            traced = ["strace", "-f", "-qq", "-o", trace, "-e", "trace=" + call,
                      "-e", "inject=%s:signal=SIGSTOP:when=1" % call]
            if on_name:
                # The name's relative form too, as the naming's *at calls give it.
                traced += ["-P", name, "-P", os.path.basename(name)]
            first = subprocess.Popen(traced + self.command(archives[0], photos[0].path, reports[0]),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     env=self.run_env("alpha"), process_group=0)
            # Once stopped, strace is ended: the run stays stopped, as any
            # stopped process, until it is let go on.
            deadline = time.monotonic() + RUN_TIMEOUT
            while "stopped by SIGSTOP" not in share.read_text(trace):
                if first.poll() is not None:
                    self.fail("%s: the first run ended before its step: %s" % (what, first.communicate()[1][-3000:]))
                self.assertLess(time.monotonic(), deadline, what)
                time.sleep(0.05)
            paused = children(first.pid)
            first.kill()
            first.wait()
            # strace ended while the stop was still its own lets the run go
            # on: the case is tried again.
            time.sleep(0.3)
            if not (paused and all(plainly_stopped(pid) for pid in paused)):
                first.communicate(timeout=RUN_TIMEOUT)
                for pid in paused:
                    os.waitpid(pid, 0)
                return False
            time.sleep(STOPPED_SECONDS)
            started = time.monotonic()
            second = subprocess.run(self.command(archives[1], photos[1].path, reports[1]), capture_output=True,
                                    text=True, timeout=RUN_TIMEOUT, env=self.run_env("beta", ahead))
            took = time.monotonic() - started
            for pid in paused:
                os.kill(pid, signal.SIGCONT)
            _, err = first.communicate(timeout=RUN_TIMEOUT)
            exits = [os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]) for pid in paused]
            self.assertTrue(all(code in (0, 1) for code in exits), "%s: exit %s: %s" % (what, exits, err[-3000:]))
            self.assertEqual(second.returncode, 0, "%s: %s" % (what, second.stderr[-3000:]))
            # The first run files its photo, or fails it for the name the
            # other took, saying so.
            outcomes = [(r["outcome"], r.get("detail") or "") for r in cli_support.read_report(reports[0])]
            self.assertEqual(len(outcomes), 1, "%s: %s" % (what, err[-3000:]))
            self.assertTrue(outcomes[0][0] == "copied" or "took the archive name" in outcomes[0][1],
                            "%s: %s" % (what, outcomes))
            copied = self.check_reports(archives, truth, photos, reports, what)
            state = ArchiveState(truth)
            self.assertEqual(damage(state, photos), [], what)
            # A run that did not file its photo says why; a later run of
            # its machine files it and removes what it left.
            again = subprocess.run(self.command(archives[0], photos[0].path, self.path("again.jsonl")),
                                   capture_output=True, text=True, timeout=RUN_TIMEOUT, env=self.run_env("alpha"))
            self.assertEqual(again.returncode, 0, again.stderr[-3000:])
        state = ArchiveState(truth)
        fault_figures.report(self, "%s (seed %d): the first run %s, the other exit %d in %.1f s, %d photos reported "
                             "copied; the other said: %s" % (what, self.seed, outcomes[0][0], second.returncode, took,
                                                              copied, " | ".join(second.stdout.strip().splitlines()[-2:])))
        self.assertEqual(damage(state, photos), [], what)
        self.assertEqual(sorted(state.named.values()), sorted(p.digest for p in photos), what)
        self.assertEqual(state.temps, [], what)
        return True

    def check_reports(self, archives, truth, photos, reports, what):
        """Every copy a report names is whole under that name on the server."""
        by_path = {p.path: p for p in photos}
        state = ArchiveState(truth)
        copied = 0
        for archive, report in zip(archives, reports):
            for record in cli_support.read_report(report):
                if record["outcome"] != "copied":
                    continue
                copied += 1
                name = os.path.relpath(record["archive"], archive) if os.path.isabs(record["archive"]) \
                    else record["archive"]
                name = name.replace(os.sep, "/")
                self.assertEqual(state.named.get(name), by_path[record["path"]].digest,
                                 "%s: %s reported copied to %s" % (what, record["path"], name))
        return copied


if __name__ == "__main__":
    fault_case.main(__doc__)

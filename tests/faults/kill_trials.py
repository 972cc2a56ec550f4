"""Trials of zorvane-file killed at a random moment while it files big photos,
each followed by a run to its end, with the archive checked after both.
"""
import os
import shutil
import signal
import subprocess
import time

from archive_check import TEMP_NAME, ArchiveState, damage, incompleteness
import cli_support

POLL_SECONDS = 0.002
PROGRESS_TIMEOUT = 60


def copies_in_flight(pid, archive):
    """Copies the stopped process holds open in the archive that have no
    archive name yet: unnamed files, or files under a temporary name."""
    root = os.path.realpath(archive) + os.sep
    count = 0
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return 0
    for fd in fds:
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        name = os.path.basename(target)
        unnamed = name.startswith("#") and target.endswith(" (deleted)")
        if target.startswith(root) and (unnamed or TEMP_NAME.match(name)):
            count += 1
    return count


def bytes_written(pid):
    """What the process has written so far (its copies, mostly); -1 once it
    is gone."""
    try:
        with open("/proc/%d/io" % pid) as f:
            for line in f:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


class Figures:
    def __init__(self):
        self.trials = 0
        self.limited = 0  # trials under a low open-file limit
        self.open_files = None  # that limit
        self.killed = 0  # kills that came before the run's end
        self.in_flight = 0  # ... while a copy had no archive name yet (None: not looked at)
        self.temps_left = 0  # temporary copies found after the kills
        self.started = time.monotonic()

    def line(self, label):
        in_flight = "" if self.in_flight is None else ", %d of them with a copy in flight" % self.in_flight
        limited = "" if not self.limited else " (%d under an open-file limit of %d)" % (self.limited, self.open_files)
        return ("%s: %d trials%s, %d runs killed part-way%s, %d temporary copies left by kills, all removed "
                "by later runs, %.1f s" % (label, self.trials, limited, self.killed, in_flight, self.temps_left,
                                          time.monotonic() - self.started))


class KillTrials:
    """Trials with one program and one photo set; test is the TestCase that
    asserts. With OPEN_FILES, every other trial runs the program under that
    open-file limit (soft and hard, so it can't raise it), far below what
    the machines the tests run on allow."""

    def __init__(self, test, program, sources, photos, archive, rng, open_files=None):
        self.test = test
        self.open_files = open_files
        self.limited = False  # the trial in progress runs under the limit
        self.program = program
        self.sources = sources
        self.photos = photos
        self.archive = archive
        self.rng = rng
        self.sizes = {p.digest: os.path.getsize(p.path) for p in photos}
        self.total_bytes = sum(self.sizes.values())
        self.figures = Figures()
        self.figures.open_files = open_files

    def run_options(self):
        """What subprocess needs to start the program under the trial's limit."""
        return {"preexec_fn": cli_support.limit_open_files(self.open_files)} if self.limited else {}

    def command(self):
        return cli_support.command_line(["--archive", cli_support.target_path(self.archive),
                                      cli_support.target_path(self.sources)], self.program)

    def check(self, problems, when):
        self.test.assertEqual(problems, [], "archive %s" % when)

    def run_to_end(self, when):
        """Runs the program to its end: every photo filed, nothing else left."""
        result = subprocess.run(self.command(), capture_output=True, text=True, timeout=600, **self.run_options())
        self.test.assertEqual(result.returncode, 0, "%s: %s" % (when, result.stderr))
        counts, _ = cli_support.summary_counts(result)
        self.test.assertEqual(counts[0], len(self.photos), result.stdout)
        state = ArchiveState(self.archive)
        self.check(damage(state, self.photos) + incompleteness(state, self.photos), when)

    def calibrate(self):
        """How long a whole run takes for each photo."""
        shutil.rmtree(self.archive, ignore_errors=True)
        started = time.monotonic()
        self.run_to_end("after a whole run")
        return (time.monotonic() - started) / len(self.photos)

    def killed_run(self, per_photo, unwritten):
        """One run killed at a random moment of its filing: once it has
        written a random part of the bytes it has to copy (UNWRITTEN), and
        a random part of the time one photo takes after that, so that kills
        come while copies are written, flushed and named. The run's return
        code, the copies in flight at the kill, and when it came."""
        written = self.rng.randrange(max(1, unwritten))
        delay = self.rng.uniform(0, per_photo)
        moment = "%d bytes written + %.3f s" % (written, delay)
        process = subprocess.Popen(self.command(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   **self.run_options())
        try:
            deadline = time.monotonic() + PROGRESS_TIMEOUT
            while 0 <= bytes_written(process.pid) < written and process.poll() is None:
                self.test.assertLess(time.monotonic(), deadline, "the filing did not go on")
                time.sleep(POLL_SECONDS)
            time.sleep(delay)
            in_flight = 0
            if process.poll() is None:
                # Stopped while its open files are looked at, then killed.
                os.kill(process.pid, signal.SIGSTOP)
                in_flight = copies_in_flight(process.pid, self.archive)
                os.kill(process.pid, signal.SIGKILL)
            process.wait(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        return process.returncode, in_flight, moment

    def trial(self, per_photo, kills):
        """A new archive filed by KILLS runs killed one after the other
        (each later one removing what the earlier ones left), then by a run
        to the end."""
        shutil.rmtree(self.archive, ignore_errors=True)
        self.limited = bool(self.open_files) and self.figures.trials % 2 == 1
        self.figures.trials += 1
        self.figures.limited += self.limited
        unwritten = self.total_bytes
        moments = []
        temps = set()
        for _ in range(kills):
            returncode, in_flight, moment = self.killed_run(per_photo, unwritten)
            moments.append(moment)
            state = self.note_kill(returncode, in_flight, ", then ".join(moments))
            temps.update(state.temps)
            unwritten = self.total_bytes - sum(self.sizes[digest] for digest in state.named.values())
        self.figures.temps_left += len(temps)
        self.run_to_end("re-run after kills at %s%s" % (", then ".join(moments),
                                                         " under the open-file limit" if self.limited else ""))
        self.limited = False

    def note_kill(self, returncode, in_flight, moment):
        """Checks the archive a kill left and counts the kill; the archive.
        in_flight: the copies without a name yet that the killed program
        held, or None when not looked at."""
        after_kill = ArchiveState(self.archive)
        self.check(damage(after_kill, self.photos), "after a kill at %s" % moment)
        if returncode == -signal.SIGKILL:
            self.figures.killed += 1
            if in_flight is None:
                self.figures.in_flight = None
            elif self.figures.in_flight is not None and (in_flight or after_kill.temps):
                self.figures.in_flight += 1
        return after_kill

    def run(self, count, kills):
        per_photo = self.calibrate()
        for _ in range(count):
            self.trial(per_photo, kills)
        return self.figures

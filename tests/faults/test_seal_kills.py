"""zorvane-file --seal killed at each step of keeping its sums (strace kills
it with SIGKILL as it enters a chosen system call, at that call's first,
middle and last use in a run), and two seals run at once. After every kill
no photo has changed and every day folder's manifest passes `sha256sum -c`;
after a seal run again to its end, every photo has its sum and the archive
verifies clean.

Usage: test_seal_kills.py ZORVANE_FILE [unittest arguments...] (see fault_case.py).
"""
import os
import re
import shutil
import subprocess

import exif_jpeg
import fault_case
import fault_figures
from cli_support import is_sum_file, archive_files
from step_kills import strace

# The calls that keep sums: the journal's appends, the flushes, the
# manifest's temporary put in place by a rename.
STEPS = ("write", "syncfs", "fsync", "rename", "renameat", "renameat2", "unlinkat")
MAIN_CALL = re.compile(r"^(\d+)\s+(\w+)\(")
DAYS = 5
PHOTOS_A_DAY = 4


def sums_pass(test, folder, moment):
    """Every line of the manifest names a file of the folder with its bytes'
    sum; a journal's whole lines likewise."""
    for name in sorted(os.listdir(folder)):
        if not is_sum_file(name):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            text = f.read()
        whole = text[:text.rfind(b"\n") + 1] if name != "manifest-sha256.txt" else text
        if not whole:
            continue
        result = subprocess.run(["sha256sum", "--strict", "-c", "-"], input=whole, cwd=folder, capture_output=True)
        test.assertEqual(result.returncode, 0, "%s: %s in %s rejected: %s" % (moment, name, folder, result.stdout))


def manifest_names(folder):
    path = os.path.join(folder, "manifest-sha256.txt")
    if not os.path.exists(path):
        return set()
    with open(path, "rb") as f:
        return {line[66:].decode() for line in f.read().splitlines()}


class SealKillTest(fault_case.FaultCase):
    def setUp(self):
        super().setUp()
        self.template = self.path("template")
        for day in range(DAYS):
            for n in range(PHOTOS_A_DAY):
                date = "2019:05:%02d 10:00:%02d" % (day + 1, n)
                path = os.path.join(self.template, "2019", "05", "%02d" % (day + 1), "201905%02d-1000%02d-00.jpg" % (day + 1, n))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(exif_jpeg.photo(date, os.urandom(4096 + 512 * n)))
        self.photos = archive_files(self.template)
        self.archive = self.path("archive")
        self.command = [fault_case.PROGRAM, "-q", "--seal", "--archive", self.archive]

    def day_folders(self):
        return sorted(os.path.dirname(os.path.join(self.archive, *name.split("/"))) for name in self.photos)

    def check_after_kill(self, moment):
        # A killed replacement's temporary may stand beside them until the next run.
        photos = {n: d for n, d in archive_files(self.archive).items() if not n.split("/")[-1].startswith(".zorvane-")}
        self.assertEqual(photos, self.photos, "%s: a photo changed" % moment)
        for folder in set(self.day_folders()):
            sums_pass(self, folder, moment)

    def check_sealed_whole(self, moment):
        result = subprocess.run(self.command, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, "%s, sealed again: %s%s" % (moment, result.stdout, result.stderr))
        self.check_after_kill(moment + ", sealed again")
        for folder in set(self.day_folders()):
            names = {n for n in os.listdir(folder) if not is_sum_file(n)}
            self.assertEqual(manifest_names(folder), names, "%s: a photo without its sum in %s" % (moment, folder))
        verified = subprocess.run([fault_case.PROGRAM, "--verify", "--archive", self.archive], capture_output=True,
                                  text=True, timeout=120)
        self.assertEqual(verified.returncode, 0, verified.stdout)
        self.assertEqual(verified.stdout.splitlines()[:-1], [], "%s: not clean once sealed" % moment)

    def fresh_archive(self):
        shutil.rmtree(self.archive, ignore_errors=True)
        shutil.copytree(self.template, self.archive)

    def test_a_seal_killed_at_each_step_loses_nothing_and_leaves_every_manifest_whole(self):
        self.fresh_archive()
        trace = self.path("trace")
        result = strace(["-o", trace, "-e", "trace=" + ",".join(STEPS)], self.command)
        self.assertEqual(result.returncode, 0, result.stderr)
        # strace counts each thread's calls on their own: the main thread's,
        # which keep the sums (the check's workers only read, but the
        # sanitizers write as each starts).
        with open(trace) as f:
            lines = f.read().splitlines()
        main = min(int(line.split()[0]) for line in lines)  # its threads' ids come after its own
        calls = [m.group(2) for m in map(MAIN_CALL.match, lines) if m and int(m.group(1)) == main]
        uses = {step: calls.count(step) for step in STEPS if step in calls}
        self.assertIn("syncfs", uses)
        kills = 0
        for step, count in uses.items():
            for use in sorted({1, (count + 1) // 2, count}):
                self.fresh_archive()
                moment = "killed entering %s, use %d" % (step, use)
                result = strace(["-o", "/dev/null", "-e", "trace=" + step,
                                 "-e", "inject=%s:signal=SIGKILL:when=%d" % (step, use)], self.command)
                self.assertNotEqual(result.returncode, 0, moment + ": not killed")
                kills += 1
                self.check_after_kill(moment)
                self.check_sealed_whole(moment)
        fault_figures.report(self, "seal killed at %d steps (%s), every manifest whole after each" %
                             (kills, ", ".join("%s x%d" % use for use in uses.items())))

    def test_two_seals_at_once_leave_every_sum_and_no_line_rejected(self):
        for trial in range(3):
            self.fresh_archive()
            runs = [subprocess.Popen(self.command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    for _ in range(2)]
            for process in runs:
                out, err = process.communicate(timeout=120)
                self.assertEqual(process.returncode, 0, out + err)
            moment = "two seals at once, trial %d" % trial
            self.check_after_kill(moment)
            for folder in set(self.day_folders()):
                names = {n for n in os.listdir(folder) if not is_sum_file(n)}
                self.assertEqual(manifest_names(folder), names, "%s: a sum missing in %s" % (moment, folder))
            self.check_sealed_whole(moment)


if __name__ == "__main__":
    fault_case.main(__doc__)

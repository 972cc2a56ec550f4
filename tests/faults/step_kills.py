"""zorvane-file killed at each step of its copies: strace kills it with
SIGKILL as it enters a chosen system call, at that call's first, middle and
last use in a run, so that the narrowest windows are hit too (between naming
a copy and flushing the name, between linking a copy and unlinking its
temporary name), which random moments rarely are.
"""
import os
import re
import shutil
import subprocess

from archive_check import ArchiveState, damage, incompleteness

# The calls of a copy's life on the POSIX side: the lock on a named copy,
# the bytes, the flushes, the naming, the rename over a name reserved
# first (where neither a link nor a rename can refuse to replace), the
# removal of a temporary name.
STEPS = ("flock", "copy_file_range", "syncfs", "linkat", "renameat2", "renameat", "unlinkat")
TRACE_LINE = re.compile(r"^\d+\s+(\w+)\(", re.M)


def traced_environment():
    # LeakSanitizer can't work under ptrace.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


def strace(options, command):
    return subprocess.run(["strace", "-f", "-qq"] + options + command, env=traced_environment(),
                          capture_output=True, text=True, timeout=600)


class StepKills:
    """Kills at each step for one KillTrials' program and photos."""

    def __init__(self, trials, trace_file):
        self.trials = trials
        self.trace_file = trace_file
        self.steps = []  # "call#use" of each kill

    def uses(self):
        """How often a whole run enters each step, traced."""
        shutil.rmtree(self.trials.archive, ignore_errors=True)
        result = strace(["-o", self.trace_file, "-e", "trace=" + ",".join(STEPS)], self.trials.command())
        self.trials.test.assertEqual(result.returncode, 0, result.stderr)
        state = ArchiveState(self.trials.archive)
        self.trials.check(damage(state, self.trials.photos) + incompleteness(state, self.trials.photos),
                          "after a whole traced run")
        with open(self.trace_file) as f:
            calls = TRACE_LINE.findall(f.read())
        return {step: calls.count(step) for step in STEPS if step in calls}

    def kill_at(self, step, use):
        shutil.rmtree(self.trials.archive, ignore_errors=True)
        result = strace(["-o", "/dev/null", "-e", "trace=" + step,
                         "-e", "inject=%s:signal=SIGKILL:when=%d" % (step, use)], self.trials.command())
        self.steps.append("%s#%d" % (step, use))
        moment = "entering %s, use %d" % (step, use)
        self.trials.figures.trials += 1
        state = self.trials.note_kill(result.returncode, None, moment)
        self.trials.figures.temps_left += len(state.temps)
        self.trials.run_to_end("re-run after a kill %s" % moment)

    def run(self):
        for step, count in self.uses().items():
            for use in sorted({1, (count + 1) // 2, count}):
                self.kill_at(step, use)
        return self.trials.figures

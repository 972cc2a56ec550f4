"""zorvane-file killed (SIGKILL, by strace) as it enters each system call of
its copies, at the call's first, middle and last use, then run again to its
end; the archive is checked after both as in test_kill.py.

Usage: test_kill_steps.py ZORVANE_FILE [ZORVANE_FILE_NAMED_TEMPS] [unittest arguments...]
(see fault_case.py). Native programs only.
"""
import shutil

import fault_case
import fault_figures
import kill_cases
from fault_photos import MIB, write_photo_set
from kill_trials import KillTrials
from step_kills import StepKills

PHOTOS = 12


class StepKillTest(kill_cases.KillCases):
    def setUp(self):
        super().setUp()
        if not shutil.which("strace"):
            fault_figures.skip(self, "needs strace")

    def run_kills(self, label, program, archive, slow_file_system=False):
        sources = self.path("src")
        photos = write_photo_set(sources, self.rng, PHOTOS, 64 * 1024, 3 * MIB)
        kills = StepKills(KillTrials(self, program, sources, photos, archive, self.rng), self.path("trace"))
        figures = kills.run()
        line = figures.line("kills at each step, %s (seed %d)" % (label, self.seed))
        fault_figures.report(self, "%s, at %s" % (line, " ".join(kills.steps)))
        # Each step was seen in a whole run, so each kill comes before the end.
        self.assertEqual(figures.killed, figures.trials)


if __name__ == "__main__":
    fault_case.main(__doc__)

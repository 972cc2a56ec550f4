"""zorvane-file killed (SIGKILL) at random moments while it copies big photos,
then run again to its end. After each kill every file under an archive name
is a whole copy of a photo with that photo's date, held once; after each
re-run every photo is held once and no temporary copy or stray file is left.

Usage: test_kill.py ZORVANE_FILE [ZORVANE_FILE_NAMED_TEMPS] [unittest arguments...]
(see fault_case.py). ZORVANE_CLI_RUNNER, when set, runs the program (Wine
for the Windows build).
"""
import cli_support
import fault_case
import fault_figures
import kill_cases
from fault_photos import MIB, write_photo_set
from kill_trials import KillTrials

TRIALS = 12  # for each native case
TRIALS_UNDER_WINE = 20  # its one case
KILLS_PER_TRIAL = 2  # the second kills a run that removes what the first left
PHOTOS = 10
# Every other trial runs under this open-file limit: natively it leaves the
# copies in flight a budget of a few descriptors, so batches are flushed
# early; Wine itself needs a few dozen.
OPEN_FILES = 24
OPEN_FILES_UNDER_WINE = 64


class KillTest(kill_cases.KillCases):
    def run_kills(self, label, program, archive, slow_file_system=False):
        sources = self.path("src")
        max_size = (12 if slow_file_system else 30) * MIB
        photos = write_photo_set(sources, self.rng, PHOTOS, 2 * MIB, max_size)
        trials = TRIALS_UNDER_WINE if cli_support.UNDER_WINE else TRIALS
        open_files = OPEN_FILES_UNDER_WINE if cli_support.UNDER_WINE else OPEN_FILES
        figures = KillTrials(self, program, sources, photos, archive, self.rng, open_files).run(trials,
                                                                                                KILLS_PER_TRIAL)
        fault_figures.report(self, figures.line("kills at random moments, %s (seed %d)" % (label, self.seed)))


if __name__ == "__main__":
    fault_case.main(__doc__)

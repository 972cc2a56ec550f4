"""What every fault test starts from: the programs named on its command
line, a temporary folder, and a seeded random source whose seed it reports.

Command line: ZORVANE_FILE [ZORVANE_FILE_NAMED_TEMPS] [unittest arguments...]
ZORVANE_FILE_NAMED_TEMPS is the same program writing every copy under a
temporary name, as it does on file systems without unnamed temporary files.
ZORVANE_FAULT_SEED repeats a run's photo sizes and fault moments.
"""
import os
import random
import shutil
import sys
import tempfile
import time
import unittest

import fault_figures
import mounts

PROGRAM = None
NAMED_TEMPS_PROGRAM = None


class FaultCase(unittest.TestCase):
    def setUp(self):
        fault_figures.start(self)
        self.dir = tempfile.mkdtemp(prefix="zorvane-fault-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.seed = int(os.environ.get("ZORVANE_FAULT_SEED", time.time_ns() % 2**32))
        self.rng = random.Random(self.seed)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def require_mounts(self, *tools):
        """Skips unless this process can make and mount file system images,
        with TOOLS besides the usual ones."""
        why = mounts.why_not_mountable(*tools)
        if why:
            fault_figures.skip(self, why)


def main(usage):
    global PROGRAM, NAMED_TEMPS_PROGRAM
    if len(sys.argv) < 2:
        sys.exit(usage)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        NAMED_TEMPS_PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(module="__main__")

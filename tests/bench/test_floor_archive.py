"""The benchmarks' plain floor program does the same work as zorvane-file:
filing a small bench corpus by the window's rules, both leave the same
archive, name for name and byte for byte, bursts of one second numbered
alike; and its reading variant
reads every photo and every archive byte.
Usage: test_floor_archive.py ZORVANE_FILE ZORVANE_FLOOR [unittest args]
"""
import hashlib
import os
import re
import subprocess
import sys

import cli_support
from cli_support import TempCase, archive_files, command_line, run, target_path
import make_corpus

FLOOR = None  # the second argument


def digests(files):
    return {name: hashlib.sha256(data).hexdigest() for name, data in files.items()}


class FloorArchiveTest(TempCase):
    def setUp(self):
        super().setUp()
        self.src = self.path("corpus")
        make_corpus.make_corpus(self.src, 60, 1, 48)
        self.dates = os.path.join(self.src, ".dates")

    def floor(self, mode, archive):
        result = subprocess.run(command_line([mode, target_path(self.dates), target_path(self.src),
                                              target_path(archive)], program=FLOOR),
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        match = re.search(r"files (\d+) photos (\d+) bytes (\d+)", result.stdout)
        self.assertIsNotNone(match, result.stdout)
        return [int(n) for n in match.groups()]

    def test_same_archive_as_zorvane_file(self):
        filed, floor = self.path("filed"), self.path("floor")
        result = run(["-q", "--window-rules", "--archive", target_path(filed), target_path(self.src)])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.floor("copy", floor)

        by_zorvane, by_floor = digests(archive_files(filed)), digests(archive_files(floor))
        with open(self.dates) as f:
            photos = sum(1 for _ in f)
        self.assertEqual(len(by_zorvane), photos, "every dated photo filed once")
        # The corpus holds bursts, so numbering within a second is compared too.
        self.assertTrue(any(name.endswith("-01.jpg") for name in by_zorvane), sorted(by_zorvane))
        self.assertEqual(by_floor, by_zorvane)

    def test_read_variant_reads_sources_and_archive(self):
        floor = self.path("floor")
        self.floor("copy", floor)
        files, photos, read = self.floor("read", floor)
        with open(self.dates) as f:
            dated = [line.split("\t")[0] for line in f]
        photo_bytes = sum(os.path.getsize(os.path.join(self.src, p)) for p in dated)
        archive_bytes = sum(len(data) for data in archive_files(floor).values())
        others = [os.path.join(d, n) for d, _, names in os.walk(self.src) for n in names
                  if not n.startswith(".") and os.path.relpath(os.path.join(d, n), self.src) not in dated]
        first_blocks = sum(min(os.path.getsize(p), 64 * 1024) for p in others)
        self.assertEqual((files, photos), (len(dated) + len(others), len(dated)))
        self.assertEqual(read, photo_bytes + archive_bytes + first_blocks)


if __name__ == "__main__":
    FLOOR = os.path.abspath(sys.argv.pop(2))
    cli_support.main(__doc__)

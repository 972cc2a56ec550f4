"""zorvane-file under an open-file limit far below the photos it files: the
copies it holds in flight stay within what the limit leaves, every photo is
filed, and the run exits 0. A test of its own, with a time limit of its own:
thousands of photos take long under emulation.

Usage: test_open_files.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import subprocess

import cli_support
from cli_support import TempCase, command_line, held_once, limit_open_files, summary_counts, target_path, write_card


class OpenFileLimitTest(TempCase):
    PHOTOS = 2000
    OPEN_FILES = 64

    def test_a_low_open_file_limit_fails_no_photo(self):
        sources = write_card(self.path("src"), 4, self.PHOTOS // 4, size=512)
        archive = self.path("archive")
        result = subprocess.run(command_line(["-q", "--archive", target_path(archive), target_path(self.path("src"))]),
                                capture_output=True, timeout=1800, preexec_fn=limit_open_files(self.OPEN_FILES),
                                **cli_support.OUTPUT_ENCODING)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertEqual(summary_counts(result), ((self.PHOTOS, self.PHOTOS, 0, 0, 0), False))
        held_once(self, archive, sources)


if __name__ == "__main__":
    cli_support.main(__doc__)

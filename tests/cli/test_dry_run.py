"""zorvane-file's dry run: it decides what the real run then does, and
writes nothing.

Usage: test_dry_run.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import os
import shutil
import tempfile

import cli_support
from cli_support import (DRY_SUMMARY, target_path, host_path, run, write, archive_files, summary_counts, tree_snapshot,
                         read_report, records_by_source, make_mixed_tree, TempCase)
import exif_jpeg
from media_corpus import PHOTO_A, PHOTO_B


class DryRunTest(TempCase):
    """A dry run decides what the real run then does, and writes nothing."""

    PHOTO_C = exif_jpeg.photo("2013:07:05 09:08:07", b"a third photo of that second" * 100)

    def prefill(self, archive, photos):
        """Files photos (bytes) for real into archive, as an earlier run did."""
        for i, data in enumerate(photos):
            write(self.path("earlier", "IMG_%d.JPG" % i), data)
        result = run(["--archive", target_path(archive), target_path(self.path("earlier"))])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_dry_run_decides_as_the_real_run_does_and_leaves_the_tree_as_it_was(self):
        # Each case: how the archive stands before the run. The sources are
        # the mixed tree: photo A twice, photo B of the same second, a
        # leap-day photo, three files to pass over.
        cases = [
            ("no archive folder yet", lambda archive: None, 0),
            ("the archive holds B and another photo of that second",
             lambda archive: self.prefill(archive, [PHOTO_B, self.PHOTO_C]), 0),
            ("a file stands where the 2013 folder belongs",
             lambda archive: write(os.path.join(archive, "2013"), b"not a folder"), 1),
        ]
        for number, (name, prepare, status) in enumerate(cases):
            with self.subTest(case=name):
                case = self.path("case-%d" % number)
                make_mixed_tree(os.path.join(case, "src"))
                archive = os.path.join(case, "archive")
                prepare(archive)
                reports = tempfile.mkdtemp(prefix="zorvane-report-")
                self.addCleanup(shutil.rmtree, reports, True)
                args = ["--archive", target_path(archive), target_path(os.path.join(case, "src"))]

                before = tree_snapshot(self.dir)
                dry = run(["--dry-run", "--report", target_path(os.path.join(reports, "dry.jsonl"))] + args)
                self.assertEqual(tree_snapshot(self.dir), before, "the dry run changed the tree")
                self.assertEqual(dry.returncode, status, dry.stderr)
                dry_records = read_report(os.path.join(reports, "dry.jsonl"))
                self.assertTrue(all(r.pop("dry_run") is True for r in dry_records))
                # One decision line a file, then the summary.
                self.assertEqual(len(dry.stdout.splitlines()), len(dry_records) + 1, dry.stdout)

                real = run(["--report", target_path(os.path.join(reports, "real.jsonl"))] + args)
                self.assertEqual(real.returncode, status, real.stderr)
                real_records = read_report(os.path.join(reports, "real.jsonl"))
                self.assertNotIn("dry_run", real_records[0])
                # Copies are reported once on disk, in batches, so the order
                # of the lines may differ; what each file met may not.
                # A copy that fails says what the system said; a dry run asks
                # the system nothing of the kind.
                for record in dry_records + real_records:
                    if record["reason"] == "copy-failed":
                        record.pop("detail")
                self.assertEqual(records_by_source(dry_records), records_by_source(real_records))
                self.assertEqual(summary_counts(dry, DRY_SUMMARY), summary_counts(real))
                planned = {host_path(r["archive"]) for r in dry_records if r["outcome"] == "copied"}
                made = {os.path.join(archive, name) for name in archive_files(archive)}
                self.assertLessEqual(planned, made)

    def test_a_photo_planned_earlier_in_the_run_takes_its_number_and_holds_its_copies(self):
        write(self.path("src", "1", "IMG_1.JPG"), PHOTO_A)
        write(self.path("src", "2", "IMG_2.JPG"), PHOTO_B)
        write(self.path("src", "3", "IMG_3.JPG"), PHOTO_A)
        archive = self.path("archive")
        result = run(["-n", "--report", target_path(self.path("dry.jsonl")), "--archive", target_path(archive)]
                     + [target_path(self.path("src", d)) for d in "123"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(archive))
        decided = [(r["outcome"], os.path.basename(host_path(r["archive"])))
                   for r in read_report(self.path("dry.jsonl"))]
        self.assertEqual(decided, [("copied", "20130705-090807-00.jpg"), ("copied", "20130705-090807-01.jpg"),
                                   ("already-held", "20130705-090807-00.jpg")])
        self.assertEqual(summary_counts(result, DRY_SUMMARY), ((3, 2, 1, 0, 0), False))


if __name__ == "__main__":
    cli_support.main(__doc__)

"""zorvane-file correcting a camera's clock at filing: --clock-offset, for one
camera with --clock-camera, or from one photo and its true time with
--clock-reference. The names carry the corrected time, no source changes,
--verify accepts the names by the record kept beside the sums, and filing
the card again with or without the correction files nothing twice.

The photos are a real JPEG that tests/media's build made, given a date and
a camera by ExifTool.

Usage: test_clock_correction.py ZORVANE_FILE [unittest arguments...], run
through tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the
Windows build under Wine).
"""
import os
import shutil
import subprocess
import unittest

import cli_support
from cli_support import (VERIFY_SUMMARY, target_path, run, read, archive_files, read_report, records_by_source,
                         held_once, tree_snapshot, TempCase, MEDIA_FIXTURES)

NIKON = ["-Make=NIKON CORPORATION", "-Model=NIKON D750", "-SerialNumber=4012345"]
CANON = ["-Make=Canon", "-Model=Canon EOS 80D"]
# name: (camera, what its clock wrote, its name uncorrected, its name with the Nikon one hour behind)
CARD = {
    "DSC_0001.JPG": (NIKON, "2022:07:01 10:00:00", "2022/07/01/20220701-100000-00.jpg", "2022/07/01/20220701-110000-00.jpg"),
    "DSC_0002.JPG": (NIKON, "2022:07:01 23:30:00", "2022/07/01/20220701-233000-00.jpg", "2022/07/02/20220702-003000-00.jpg"),
    "IMG_0003.JPG": (CANON, "2022:07:01 10:00:00", "2022/07/01/20220701-100000-01.jpg", "2022/07/01/20220701-100000-00.jpg"),
}
# The first photo's sidecar, filed beside it: (name, bytes, its name uncorrected, corrected).
SIDECAR = ("DSC_0001.xmp", b'<?xml version="1.0"?><x:xmpmeta xmlns:x="adobe:ns:meta/"></x:xmpmeta>\n',
           "2022/07/01/20220701-100000-00.xmp", "2022/07/01/20220701-110000-00.xmp")
# The one correction of the Nikon by every means the options give.
NIKON_AN_HOUR_BEHIND = {
    "offset for its make and model": ["--clock-offset=+01:00", "--clock-camera", "NIKON CORPORATION NIKON D750"],
    "offset for its model": ["--clock-offset=+0 01:00:00", "--clock-camera=nikon d750"],
    "offset for its serial": ["--clock-offset", "+01:00", "--clock-camera", "serial=4012345"],
    "one reference photo": [],  # made in the test: the card's first photo and its true time
}


@unittest.skipUnless(MEDIA_FIXTURES and shutil.which("exiftool"), "needs the media fixtures and ExifTool")
class ClockCorrectionTest(TempCase):
    def setUp(self):
        super().setUp()
        self.card = self.path("card")
        os.makedirs(self.card)
        for name, (camera, date, _, _) in CARD.items():
            path = os.path.join(self.card, name)
            shutil.copyfile(os.path.join(MEDIA_FIXTURES, "plain.jpg"), path)
            subprocess.run(["exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=" + date] + camera + [path],
                           check=True)
        cli_support.write(os.path.join(self.card, SIDECAR[0]), SIDECAR[1])
        self.card_bytes = tree_snapshot(self.card)

    def options(self, means):
        if means == "one reference photo":
            return ["--clock-reference", target_path(os.path.join(self.card, "DSC_0001.JPG")) + "=2022-07-01T11:00:00"]
        return NIKON_AN_HOUR_BEHIND[means]

    def file(self, archive, options, *extra):
        report = self.path("report-%d.jsonl" % len(os.listdir(self.dir)))
        result = run(["--archive", target_path(archive), "--report", target_path(report)] + list(extra) + options +
                     [target_path(self.card)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(tree_snapshot(self.card), self.card_bytes, "a source changed")
        return result, records_by_source(read_report(report))

    def verify_clean(self, archive, notes):
        result = run(["--verify", "-v", "--archive", target_path(archive)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, VERIFY_SUMMARY)
        corrected = [line for line in result.stdout.splitlines() if "corrected by +01:00" in line]
        self.assertEqual(len(corrected), notes, result.stdout)
        return result

    def test_the_names_carry_the_corrected_time_of_the_one_camera_and_verify_accepts_them(self):
        for means in NIKON_AN_HOUR_BEHIND:
            with self.subTest(means):
                archive = self.path("archive " + means)
                result, records = self.file(archive, self.options(means))
                self.assertEqual(sorted(archive_files(archive)), sorted([c[3] for c in CARD.values()] + [SIDECAR[3]]))
                for name, (camera, date, _, corrected) in CARD.items():
                    record = records[os.path.join(self.card, name)]
                    self.assertEqual(record["outcome"], "copied")
                    self.assertTrue(record["archive"].replace("\\", "/").endswith(corrected), record)
                    if camera is NIKON:
                        self.assertEqual(record["clock_correction"], "+01:00")
                        self.assertIn("the clock wrote " + date, record["detail"])
                    else:
                        self.assertNotIn("clock_correction", record)
                self.assertEqual(read(os.path.join(archive, CARD["DSC_0001.JPG"][3])),
                                 read(os.path.join(self.card, "DSC_0001.JPG")))
                # The record beside the sums names each corrected photo.
                record = read(os.path.join(archive, "2022", "07", "02", ".zorvane-corrections.txt")).decode()
                self.assertIn("20220702-003000-00.jpg  +01:00  2022:07:01 23:30:00  camera ", record)
                self.verify_clean(archive, notes=2)

    def test_the_dry_run_shows_the_corrected_names_and_writes_nothing(self):
        archive = self.path("archive")
        result = run(["-n", "--archive", target_path(archive)] + self.options("offset for its serial") +
                     [target_path(self.card)])
        self.assertEqual(result.returncode, 0, result.stderr)
        separator = "\\" if cli_support.UNDER_WINE else os.sep
        for _, _, _, corrected in CARD.values():
            self.assertIn(corrected.replace("/", separator), result.stdout)
        self.assertEqual(result.stdout.count(", clock +01:00)"), 2, result.stdout)
        self.assertFalse(os.path.exists(archive))

    def test_filing_the_card_again_with_or_without_the_correction_files_nothing_twice(self):
        corrected = self.options("offset for its make and model")
        orders = [  # the options of each run, in turn; which names the archive holds in the end
            ("corrected, then not", [corrected, []], 3),
            ("not, then corrected", [[], corrected], 2),
            ("by offset, then by reference", [corrected, self.options("one reference photo")], 3),
            ("corrected, then an hour more", [corrected, ["--clock-offset=+02:00", "--clock-camera", "NIKON D750"]], 3),
        ]
        for what, runs, names_at in orders:
            with self.subTest(what):
                archive = self.path("archive " + what)
                self.file(archive, runs[0])
                for options in runs[1:]:
                    for check in (["--safe-to-wipe"], []):
                        result, records = self.file(archive, options, *check)
                        self.assertEqual({r["outcome"] for r in records.values()}, {"already-held"}, what)
                held_once(self, archive, [os.path.join(self.card, name) for name in list(CARD) + [SIDECAR[0]]])
                self.assertEqual(sorted(archive_files(archive)),
                                 sorted([c[names_at] for c in CARD.values()] + [SIDECAR[names_at]]))
                self.verify_clean(archive, notes=2 if names_at == 3 else 0)
                # The safe-to-wipe check alone, with no option, says the card is held.
                result = run(["--safe-to-wipe", "--archive", target_path(archive), target_path(self.card)])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("safe to wipe: all 4 ", result.stdout)

    def test_a_name_whose_record_a_kill_took_is_recorded_when_found_held(self):
        archive = self.path("archive")
        corrected = self.options("offset for its model")
        self.file(archive, corrected)
        # A kill between the copies' names and their lines leaves no record.
        for folder, _, names in os.walk(archive):
            for name in names:
                if cli_support.is_clock_record_file(name) and folder != archive:
                    os.remove(os.path.join(folder, name))
        result = run(["--verify", "--archive", target_path(archive)])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertEqual(result.stdout.count("name's date differs from its EXIF date"), 2, result.stdout)
        _, records = self.file(archive, corrected)
        self.assertEqual({r["outcome"] for r in records.values()}, {"already-held"})
        self.verify_clean(archive, notes=2)

    def test_a_photo_held_above_a_free_number_of_its_corrected_second_is_found_there(self):
        # Two machines' bursts can leave a photo above a free number of its
        # second; filed again without the correction, it is held there.
        archive = self.path("archive")
        self.file(archive, self.options("offset for its model"))
        day = os.path.join(archive, "2022", "07", "01")
        for extension in ("jpg", "xmp"):
            os.rename(os.path.join(day, "20220701-110000-00." + extension), os.path.join(day, "20220701-110000-01." + extension))
        _, records = self.file(archive, [])
        self.assertEqual({r["outcome"] for r in records.values()}, {"already-held"}, records)
        self.assertFalse(os.path.exists(os.path.join(day, "20220701-100000-01.jpg")))

    def test_bad_values_are_refused_at_the_start(self):
        photo = target_path(os.path.join(self.card, "DSC_0001.JPG"))
        canon = target_path(os.path.join(self.card, "IMG_0003.JPG"))
        cases = [  # options, words of the error
            (["--clock-offset=01:00"], "not of the form"),
            (["--clock-offset=+24:00"], "not of the form"),
            (["--clock-offset=+01:60"], "not of the form"),
            (["--clock-offset=+1:00:5"], "not of the form"),
            (["--clock-offset=+x 01:00"], "not of the form"),
            (["--clock-camera", "NIKON D750"], "give --clock-offset or --clock-reference too"),
            (["--clock-offset=+01:00", "--clock-camera="], "needs a camera"),
            (["--clock-offset=+01:00", "--clock-camera", "serial="], "needs a camera"),
            (["--clock-offset=+01:00", "--clock-reference", photo + "=2022-07-01T11:00:00"], "give one"),
            (["--clock-reference", photo], "give FILE=YYYY-MM-DDTHH:MM:SS"),
            (["--clock-reference", photo + "=2022-07-01 11:00"], "not a time of the form"),
            (["--clock-reference", photo + "=2022-13-01T11:00:00"], "not a time of the form"),
            (["--clock-reference", target_path(self.path("gone.jpg")) + "=2022-07-01T11:00:00"], "gone.jpg"),
            (["--clock-offset=+01:00", "--window-rules"], "DateTimeOriginal as it stands"),
            (["--clock-offset=+01:00", "--clock-offset=+02:00"], "given twice"),
        ]
        # A photo that names no camera can't give one its correction.
        bare = os.path.join(self.card, "bare", "plain.jpg")
        os.makedirs(os.path.dirname(bare))
        shutil.copyfile(os.path.join(MEDIA_FIXTURES, "plain.jpg"), bare)
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2022:07:01 10:00:00", bare],
                       check=True)
        cases.append((["--clock-reference", target_path(bare) + "=2022-07-01T11:00:00"], "names no camera"))
        cases.append((["--clock-reference", canon + "=1949-07-01T11:00:00"], "not a time of the form"))
        for options, words in cases:
            with self.subTest(options=options):
                archive = self.path("archive")
                result = run(["--archive", target_path(archive)] + options + [target_path(self.card)])
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(words, result.stderr)
                self.assertFalse(os.path.exists(archive), "nothing is done")
        result = run(["--verify", "--archive", target_path(self.path("archive")), "--clock-offset=+01:00"])
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("for filing", result.stderr)


if __name__ == "__main__":
    cli_support.main(__doc__)

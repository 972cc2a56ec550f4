"""zorvane-file dating photos and videos that hold no date inside by the
Google Takeout JSON beside them: each form of the JSON's name, a date inside
the file winning, the matches it must not make, and the window's rules,
which never read a JSON.

Usage: test_takeout.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py).
"""
import json
import os
import subprocess

import cli_support
import exif_jpeg
from cli_support import (UNDER_WINE, target_path, host_path, command_line, OUTPUT_ENCODING, write, read_report, TempCase,
                         VERIFY_SUMMARY)

# 2017-02-03 16:23:45 UTC, and the upload a year later.
TAKEN = 1486139025
UPLOADED = 1517675025
LONG = "Holiday in the mountains with the whole family"  # 46 characters: Takeout cuts here


def undated(tag):
    """A JPEG with no EXIF record, of bytes of its own."""
    return exif_jpeg.jpeg(exif_jpeg.jfif_app0(), tag.encode().replace(b"\xFF", b"\xFE") * 20)


def takeout_json(taken=TAKEN, as_number=False):
    stamp = taken if as_number else str(taken)
    return json.dumps({"title": "x", "creationTime": {"timestamp": str(UPLOADED), "formatted": "..."},
                       "photoTakenTime": {"timestamp": stamp, "formatted": "..."}}, indent=2).encode()


TAKEOUT_ARCHIVED = "2017/02/03/20170203-162345-%02d.jpg"

# name: bytes, or None for an undated JPEG of its own
TREE = {
    "IMG-20170203-WA0026.jpg": None,
    "IMG-20170203-WA0026.jpg.json": takeout_json(),
    "IMG_1234.jpg.supplemental-metadata.json": takeout_json(TAKEN + 1, as_number=True),
    "IMG_1234.jpg": None,
    "IMG_1234(1).jpg": None,
    "IMG_1234.jpg.supplemental-metadata(1).json": takeout_json(TAKEN + 2),
    "PXL_20230101_101010123.jpg": None,
    "PXL_20230101_101010123.jpg.supplemental-metada.json": takeout_json(TAKEN + 3),
    "trip.jpg": None,
    "trip-edited.jpg": None,
    "trip.jpg.json": takeout_json(TAKEN + 4),
    "dated.jpg": exif_jpeg.photo("2013:07:05 09:08:07", b"dated"),
    "dated.jpg.json": takeout_json(TAKEN + 5),
    LONG + "1.jpg": None,
    LONG + "2.jpg": None,
    LONG + ".json": takeout_json(TAKEN + 6),
    "broken.jpg": None,
    "broken.jpg.json": b'{"photoTakenTime": {"timestamp": "1486139025"}',
    "uploaded.jpg": None,
    "uploaded.jpg.json": json.dumps({"creationTime": {"timestamp": str(UPLOADED)}}).encode(),
    "IMG_20200827_231612.jpg": None,
    "IMG_20200827_231612.jpg.json": takeout_json(TAKEN + 7),
    "solo-edited.jpg": None,
    "solo.jpg.json": takeout_json(TAKEN + 8),
}

# name: (outcome, reason, archive name or its beginning, date source, words the detail holds)
DECISIONS = {
    "IMG-20170203-WA0026.jpg": ("copied", None, TAKEOUT_ARCHIVED % 0, "takeout:photoTakenTime", ""),
    "IMG_1234.jpg": ("copied", None, "2017/02/03/20170203-162346-00.jpg", "takeout:photoTakenTime", ""),
    "IMG_1234(1).jpg": ("copied", None, "2017/02/03/20170203-162347-00.jpg", "takeout:photoTakenTime", ""),
    "PXL_20230101_101010123.jpg": ("copied", None, "2017/02/03/20170203-162348-00.jpg", "takeout:photoTakenTime",
                                   ""),
    # An edited copy and its original: one second, two numbers.
    "trip.jpg": ("copied", None, "2017/02/03/20170203-162349-0", "takeout:photoTakenTime", ""),
    "trip-edited.jpg": ("copied", None, "2017/02/03/20170203-162349-0", "takeout:photoTakenTime", ""),
    "dated.jpg": ("copied", None, "2013/07/05/20130705-090807-00.jpg", "exif:DateTimeOriginal", ""),
    LONG + "1.jpg": ("passed-over", "no-date", None, None, "neither takes it"),
    LONG + "2.jpg": ("passed-over", "no-date", None, None, "neither takes it"),
    "broken.jpg": ("passed-over", "no-date", None, None, "does not parse"),
    "uploaded.jpg": ("passed-over", "no-date", None, None, "no photoTakenTime"),
    "IMG_20200827_231612.jpg": ("copied", None, "2017/02/03/20170203-162352-00.jpg", "takeout:photoTakenTime", ""),
    # An edited copy whose original is not there: dated by the original's JSON, which goes with it.
    "solo-edited.jpg": ("copied", None, "2017/02/03/20170203-162353-00.jpg", "takeout:photoTakenTime", ""),
}

# JSON name: (outcome, reason, the media file it is filed with, words the detail holds)
JSON_DECISIONS = {
    "IMG-20170203-WA0026.jpg.json": ("copied", None, "IMG-20170203-WA0026.jpg", ""),
    "IMG_1234.jpg.supplemental-metadata.json": ("copied", None, "IMG_1234.jpg", ""),
    "IMG_1234.jpg.supplemental-metadata(1).json": ("copied", None, "IMG_1234(1).jpg", ""),
    "PXL_20230101_101010123.jpg.supplemental-metada.json": ("copied", None, "PXL_20230101_101010123.jpg", ""),
    # Filed once, with the original, though the edited copy is dated by it too.
    "trip.jpg.json": ("copied", None, "trip.jpg", ""),
    "solo.jpg.json": ("copied", None, "solo-edited.jpg", ""),
    "dated.jpg.json": ("copied", None, "dated.jpg", ""),
    LONG + ".json": ("passed-over", "takeout-json-shared", None, LONG + "1.jpg and " + LONG + "2.jpg"),
    "broken.jpg.json": ("passed-over", "shot-not-filed", "broken.jpg", "broken.jpg"),
    "uploaded.jpg.json": ("passed-over", "shot-not-filed", "uploaded.jpg", "uploaded.jpg"),
}


class TakeoutTest(TempCase):
    def file(self, *options):
        report = self.path("report.jsonl")
        args = list(options) + ["--report", target_path(report), "--archive", target_path(self.path("archive")),
                                target_path(self.path("src"))]
        # The JSON's time is UTC, filed in the machine's zone: UTC here.
        result = subprocess.run(command_line(args), env=dict(os.environ, TZ="UTC0"), capture_output=True,
                                timeout=120, **OUTPUT_ENCODING)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        decided = {}
        for record in read_report(report):
            archived = record["archive"]
            if archived:
                archived = os.path.relpath(host_path(archived), self.path("archive")).replace(os.sep, "/")
            owner = record.get("companion_of")
            decided[os.path.basename(host_path(record["path"]))] = (
                record["outcome"], record["reason"], archived, record.get("date_source"), record["detail"],
                os.path.basename(host_path(owner)) if owner else None)
        return decided

    def make_tree(self):
        for name, data in TREE.items():
            write(self.path("src", name), undated(name) if data is None else data)

    def test_a_file_without_a_date_inside_takes_its_takeout_json_time_and_a_date_inside_wins(self):
        self.make_tree()
        for options in [("--dry-run",), (), ("--date-from-name",)]:
            if options == ("--date-from-name",):
                # A second run over a new archive: the JSON comes before the name's date.
                os.rename(self.path("archive"), self.path("first-archive"))
            decided = self.file(*options)
            for name, (outcome, reason, archived, source, words) in DECISIONS.items():
                with self.subTest(options=options, name=name):
                    got = decided[name]
                    self.assertEqual((got[0], got[1], got[3]), (outcome, reason, source))
                    self.assertEqual(bool(got[2]), bool(archived))
                    # Wine's zone is its own; the date source still tells.
                    if archived and not UNDER_WINE:
                        self.assertTrue(got[2].startswith(archived), got[2])
                    self.assertIn(words, got[4])
            # A JSON goes with the one photo it names, under the photo's name; one that two lead to is
            # passed over, saying which.
            for name, (outcome, reason, owner, words) in JSON_DECISIONS.items():
                with self.subTest(options=options, json=name):
                    got = decided[name]
                    self.assertEqual((got[0], got[1], got[5]), (outcome, reason, owner))
                    self.assertIn(words, got[4])
                    if outcome == "copied":
                        self.assertEqual(got[2], decided[owner][2] + ".json")

    def verify(self):
        result = subprocess.run(command_line(["--verify", "--archive", target_path(self.path("archive"))]),
                                capture_output=True, timeout=120, **OUTPUT_ENCODING)
        findings = {}
        for line in result.stdout.splitlines():
            if not VERIFY_SUMMARY.match(line):
                path, _, finding = line.partition(": ")
                findings[os.path.relpath(host_path(path), self.path("archive")).replace(os.sep, "/")] = finding
        return result.returncode, findings

    def test_the_archive_check_notes_a_file_dated_by_its_json_and_tells_a_json_damaged_since_filed(self):
        self.make_tree()
        decided = self.file()
        status, findings = self.verify()
        self.assertEqual(status, 0, findings)
        photo = decided["IMG-20170203-WA0026.jpg"][2]
        self.assertTrue(findings[photo].startswith("note: "), findings[photo])
        self.assertIn("dated by its Takeout JSON " + os.path.basename(photo) + ".json", findings[photo])
        # An edited copy, dated by its original's JSON: the note names that JSON.
        edited = decided["trip-edited.jpg"][2]
        self.assertIn("dated by the Takeout JSON of its second, " + os.path.basename(decided["trip.jpg.json"][2]),
                      findings[edited])
        # A JSON filed whole, then damaged in the archive: its sum tells the damage.
        json_name = decided["trip.jpg.json"][2]
        write(os.path.join(self.path("archive"), *json_name.split("/")), b'{"photoTakenTime": {"timestamp": ')
        status, findings = self.verify()
        self.assertEqual(status, 1)
        self.assertTrue(findings[json_name].startswith("damaged since filed"), findings[json_name])
        self.assertEqual([name for name, finding in findings.items() if not finding.startswith("note")], [json_name])

    def test_the_window_rules_never_read_a_json(self):
        self.make_tree()
        decided = self.file("--window-rules")
        self.assertEqual(decided["IMG-20170203-WA0026.jpg"][:3], ("passed-over", "no-exif-first", None))
        self.assertEqual(decided["IMG_1234.jpg"][:3], ("passed-over", "no-exif-first", None))


if __name__ == "__main__":
    cli_support.main(__doc__)

"""zorvane-file naming videos in the zone where they were shot: travel cards
of real files (ExifTool's offsets and QuickTime dates, ffmpeg's movies; the
GoPro box added from its published layout), filed on a machine of another
zone, each card's names, the zone each report names, the dry run alike,
the card safe to wipe and --verify clean after, and --zone's errors.

Usage: test_zones.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import os
import subprocess
import unittest

import cli_support
from cli_support import (UNDER_WINE, target_path, host_path, command_line, OUTPUT_ENCODING, write, read, read_report,
                         TempCase, MEDIA_FIXTURES)

# card: (the machine's TZ, --zone or None, {fixture: (archive name, what the zone's words begin with)})
CARDS = {
    "photos and an Android movie of Tokyo, filed in Berlin": ("Europe/Berlin", None, {
        "travel-tokyo.jpg": ("2022/07/01/20220701-060000-00.jpg", "its own wall clock"),
        "travel-android.mp4": ("2022/07/01/20220701-050000-00.mp4",
                               "+09:00 from the photos beside it (travel-tokyo.jpg, exif:OffsetTimeOriginal)"),
    }),
    "a HEIF photo's offset, filed in Berlin": ("Europe/Berlin", None, {
        "travel-tokyo.heic": ("2022/07/01/20220701-060000-00.heic", "its own wall clock"),
        "travel-android.mp4": ("2022/07/01/20220701-050000-00.mp4",
                               "+09:00 from the photos beside it (travel-tokyo.heic, exif:OffsetTimeOriginal)"),
    }),
    "an iPhone movie and an XMP-dated one keep their own offsets": ("Europe/Berlin", "America/New_York", {
        "travel-iphone.mov": ("2022/07/01/20220701-053000-00.mov",
                              "its own wall clock, recorded at +09:00 (quicktime:creationdate)"),
        "travel-xmp.mp4": ("2022/07/01/20220701-054000-00.mp4", "+09:00 from its own offset (xmp:CreateDate)"),
    }),
    "a GoPro's movie beside its photo, filed in Tokyo": ("Asia/Tokyo", None, {
        "travel-gopro.jpg": ("2022/07/01/20220701-170005-00.jpg", "its own wall clock"),
        "travel-gopro.mp4": ("2022/07/01/20220701-170000-00.mp4",
                             "its own wall clock (GoPro writes its clock's time into the movie header)"),
    }),
    "a lone movie with --zone": ("Europe/Berlin", "Asia/Tokyo", {
        "travel-android.mp4": ("2022/07/01/20220701-050000-00.mp4", "+09:00 from --zone (Asia/Tokyo)"),
    }),
    "a lone movie without --zone": ("Europe/Berlin", None, {
        "travel-android.mp4": ("2022/06/30/20220630-220000-00.mp4", "+02:00 from this machine's zone"),
    }),
    "either side of the change to summer time": ("UTC", "Europe/Berlin", {
        "travel-dst-before.mp4": ("2022/03/27/20220327-013000-00.mp4", "+01:00 from --zone (Europe/Berlin)"),
        "travel-dst-after.mp4": ("2022/03/27/20220327-033000-00.mp4", "+02:00 from --zone (Europe/Berlin)"),
    }),
    # The photos' offset holds for six hours either side of them.
    "a photo's offset within six hours of it, and not beyond": ("UTC", "Europe/Berlin", {
        "travel-tokyo.jpg": ("2022/07/01/20220701-060000-00.jpg", "its own wall clock"),
        "travel-span-edge.mp4": ("2022/07/01/20220701-000000-00.mp4",
                                 "+09:00 from the photos beside it (travel-tokyo.jpg, exif:OffsetTimeOriginal)"),
        "travel-span-past.mp4": ("2022/06/30/20220630-165959-00.mp4", "+02:00 from --zone (Europe/Berlin)"),
    }),
    # The camera's movie takes its own device's offset though the phone's
    # photo is nearer; a movie naming no device takes the nearest photo's.
    "two devices with different offsets in one drop": ("Europe/Berlin", None, {
        "travel-tokyo.jpg": ("2022/07/01/20220701-060000-00.jpg", "its own wall clock"),
        "travel-camera.jpg": ("2022/06/30/20220630-161000-00.jpg", "its own wall clock"),
        "travel-camera.mp4": ("2022/06/30/20220630-165000-00.mp4",
                              "-04:00 from its device's photos beside it (travel-camera.jpg, exif:OffsetTime)"),
        "travel-android-late.mp4": ("2022/07/01/20220701-061000-00.mp4",
                                    "+09:00 from the photos beside it (travel-tokyo.jpg, exif:OffsetTimeOriginal)"),
    }),
}


@unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
class TravelCardTest(TempCase):
    def run_in(self, zone, args):
        return subprocess.run(command_line(args), env=dict(os.environ, TZ=zone), capture_output=True, timeout=120,
                              **OUTPUT_ENCODING)

    def file(self, card, machine_zone, given_zone, dry):
        report = self.path(card + (".dry" if dry else "") + ".jsonl")
        args = (["--dry-run"] if dry else []) + (["--zone", given_zone] if given_zone else []) + [
            "--report", target_path(report), "--archive", target_path(self.path("archive", card)),
            target_path(self.path("cards", card))]
        result = self.run_in(machine_zone, args)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        decided = {}
        for record in read_report(report):
            archived = os.path.relpath(host_path(record["archive"]), self.path("archive", card))
            decided[os.path.basename(host_path(record["path"]))] = (archived.replace(os.sep, "/"), record["zone"])
        return decided

    def test_each_card_lands_on_the_days_where_it_was_shot_and_says_in_which_zone(self):
        for card, (machine_zone, given_zone, files) in CARDS.items():
            if UNDER_WINE and given_zone is None and "without" in card:
                continue  # the machine's zone under Wine is the prefix's; media_tests read it
            with self.subTest(card=card):
                os.makedirs(self.path("archive"), exist_ok=True)
                for name in files:
                    write(self.path("cards", card, name), read(os.path.join(MEDIA_FIXTURES, name)))
                dry = self.file(card, machine_zone, given_zone, dry=True)
                filed = self.file(card, machine_zone, given_zone, dry=False)
                self.assertEqual(dry, filed)
                self.assertEqual({name: archived for name, (archived, _) in filed.items()},
                                 {name: archived for name, (archived, _) in files.items()})
                for name, (_, words) in files.items():
                    self.assertEqual(filed[name][1], words, name)
                # The card filed so is held whole: safe to wipe.
                wipe = self.run_in(machine_zone, (["--zone", given_zone] if given_zone else []) + [
                    "--safe-to-wipe", "--archive", target_path(self.path("archive", card)),
                    target_path(self.path("cards", card))])
                self.assertEqual(wipe.returncode, 0, wipe.stdout + wipe.stderr)
                verify = self.run_in(machine_zone, ["--verify", "-v", "--archive",
                                                    target_path(self.path("archive", card))])
                self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
                # The check names the zone each movie's name stands in.
                for name, (archived, _) in files.items():
                    if not archived.endswith((".mp4", ".mov")) or "creationdate" in files[name][1]:
                        continue
                    line = [l for l in verify.stdout.splitlines() if archived.split("/")[-1] in l]
                    self.assertEqual(len(line), 1, verify.stdout)
                    self.assertRegex(line[0], r": ok: named (at [+-]\d\d:\d\d|by its movie header's time as it stands)")

    def test_the_check_tells_the_offset_a_movie_records_and_a_gopro_clock(self):
        for name in ["travel-xmp.mp4", "travel-gopro.mp4"]:
            write(self.path("card", name), read(os.path.join(MEDIA_FIXTURES, name)))
        self.assertEqual(self.run_in("UTC", ["--archive", target_path(self.path("archive")),
                                             target_path(self.path("card"))]).returncode, 0)
        verify = self.run_in("UTC", ["--verify", "-v", "--archive", target_path(self.path("archive"))])
        self.assertIn("named at +09:00 from its movie header's UTC time, the offset it records (xmp:CreateDate)",
                      verify.stdout)
        self.assertIn("named by its movie header's time as it stands: GoPro writes its clock's time there",
                      verify.stdout)


class ZoneOptionTest(TempCase):
    def test_an_unknown_or_malformed_zone_is_a_usage_error_before_anything_is_done(self):
        write(self.path("card", "clip.mp4"), b"not read")
        for zone, words in [("Nowhere/City", "--zone Nowhere/City: no such zone"),
                            ("../../etc/passwd", "not a zone name"),
                            ("Asia/Tokyo/", "not a zone name")]:
            with self.subTest(zone=zone):
                result = cli_support.run(["--zone", zone, "--archive", target_path(self.path("archive")),
                                          target_path(self.path("card"))])
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(words, result.stderr)
                self.assertFalse(os.path.exists(self.path("archive")))
        for args, words in [(["--verify"], "--zone is for filing"), (["--window-rules"], "--window-rules")]:
            result = cli_support.run(args + ["--zone", "Asia/Tokyo"] + ([] if "--verify" in args else ["x"]))
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertIn(words, result.stderr)


if __name__ == "__main__":
    cli_support.main(__doc__)

"""Names in any script and paths of any depth, given on the command line:
each is filed from its own folder by its exact name, never through a
stand-in (the ANSI form of "Café" is "Cafe" in code page 932, another
folder), with the report holding every name exactly in UTF-8; and a video's
movie-header time named in the machine's zone. The same table runs on the
native build and on the Windows build under Wine (in code page 932 and
1252), so both builds must make the same archive from the same input.

Usage: test_unicode_names.py ZORVANE_FILE [unittest arguments...], run
through tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the
Windows build under Wine).
"""
import os
import struct
import subprocess

import cli_support
from cli_support import (OUTPUT_ENCODING, TempCase, archive_files, command_line, host_path, media_fixture,
                         read_report, target_path, write)
import exif_jpeg

# The folder that "Café Zürich" best-fits onto, with a photo of its own
# that no case may file.
BEST_FIT_NEIGHBOUR = "Cafe Zurich"
NEIGHBOURS_PHOTO = exif_jpeg.photo("1999:09:09 09:09:09", b"the neighbour's photo")


def deep_folder(root, length):
    """A folder below ROOT whose path is at least LENGTH characters long."""
    path = root
    level = 0
    while len(path) < length:
        path = os.path.join(path, "level %02d of a long path %s" % (level, "x" * 40))
        level += 1
    return path


# Each case: what it is, the folder given (below the source folder; a
# number: a path that long), the archive folder (below the case's folder),
# and the photo's date.
CASES = [
    ("accented Latin, beside its best fit", "Café Zürich", "photo", "2013:07:05 09:08:07"),
    ("Korean", "사진 모음", "photo", "2014:01:02 03:04:05"),
    ("emoji", "📷 여행 🌏", "photo", "2015:06:07 08:09:10"),
    ("an archive folder so named", "plain card", "보관 Café 📷", "2016:02:29 12:00:00"),
    ("a 300-character path", 300, "photo", "2017:03:04 05:06:07"),
    ("a 1,000-character path", 1000, "photo", "2018:04:05 06:07:08"),
]

# A video's movie-header time in UTC, seconds since 1970, and its archive
# name in each zone: in summer and in winter, either side of each zone's
# change of clocks.
SUMMER = 1598562972  # 2020-08-27 21:16:12 UTC
WINTER = 1610753400  # 2021-01-15 23:30:00 UTC
ZONES = [
    ("UTC", "2020/08/27/20200827-211612-00.mp4", "2021/01/15/20210115-233000-00.mp4"),
    ("Europe/Berlin", "2020/08/27/20200827-231612-00.mp4", "2021/01/16/20210116-003000-00.mp4"),
    ("America/New_York", "2020/08/27/20200827-171612-00.mp4", "2021/01/15/20210115-183000-00.mp4"),
]

# Seconds from 1904 (the movie header's epoch) to 1970.
MOVIE_EPOCH_OFFSET = 2082844800


def video_made_at(unix_seconds):
    """The fixture video with its movie header's creation time set."""
    data = bytearray(media_fixture("clip.mp4"))
    at = data.find(b"mvhd")
    assert at > 0 and data[at + 4] == 0, "a version 0 movie header"
    data[at + 8:at + 12] = struct.pack(">I", unix_seconds + MOVIE_EPOCH_OFFSET)
    return bytes(data)


def run_with(args, **env):
    return subprocess.run(command_line(args), env=dict(os.environ, **env), capture_output=True, timeout=300,
                          **OUTPUT_ENCODING)


class UnicodeNamesTest(TempCase):
    def test_each_name_and_depth_is_filed_from_its_own_folder_exactly(self):
        write(self.path("src", BEST_FIT_NEIGHBOUR, "other.jpg"), NEIGHBOURS_PHOTO)
        for number, (what, folder, archive_name, date) in enumerate(CASES):
            with self.subTest(what):
                src = self.path("src")
                folder = deep_folder(os.path.join(src, "deep %d" % number), folder) \
                    if isinstance(folder, int) else os.path.join(src, folder)
                source = os.path.join(folder, "IMG_0001.JPG")
                photo = exif_jpeg.photo(date, what.encode())
                write(source, photo)
                archive = self.path("case %d" % number, archive_name)
                os.makedirs(archive)
                report = self.path("case %d.jsonl" % number)
                result = run_with(["-v", "--report", target_path(report), "--archive", target_path(archive),
                                   target_path(folder)])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                name = "%s/%s-00.jpg" % (date[:10].replace(":", "/"), date.replace(":", "").replace(" ", "-"))
                self.assertEqual(archive_files(archive), {name: photo})
                [record] = read_report(report)
                self.assertEqual((host_path(record["path"]), record["outcome"]), (source, "copied"))
                self.assertEqual(host_path(record["archive"]), os.path.join(archive, name))
                # The line for people names the very file, as it is.
                self.assertIn(os.path.basename(folder), result.stdout)
                self.assertNotIn(BEST_FIT_NEIGHBOUR, result.stdout + result.stderr)

    def test_a_video_is_named_in_the_machines_zone_in_summer_and_in_winter(self):
        write(self.path("src", "summer.mp4"), video_made_at(SUMMER))
        write(self.path("src", "winter.mp4"), video_made_at(WINTER))
        for zone, summer, winter in ZONES:
            with self.subTest(zone=zone):
                report = self.path(zone.replace("/", "-") + ".jsonl")
                archive = self.path("archive")
                result = run_with(["-n", "--report", target_path(report), "--archive", target_path(archive),
                                   target_path(self.path("src"))], TZ=zone)
                self.assertEqual(result.returncode, 0, result.stderr)
                named = {os.path.basename(host_path(r["path"])): os.path.relpath(host_path(r["archive"]), archive)
                         for r in read_report(report)}
                self.assertEqual(named, {"summer.mp4": summer, "winter.mp4": winter})


if __name__ == "__main__":
    cli_support.main(__doc__)

"""zorvane-file filing shots: a RAW with its JPEG, a Live Photo's still and
movie, a video and its thumbnail, and every companion beside them (sidecars,
edits, proxies, telemetry) under one date and one number; orphans, files
added or changed after a first run, a run killed between a photo and its
sidecar, and the archive check of what a shot leaves.

Usage: test_shots.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import os
import shutil
import subprocess
import unittest

import cli_support
import exif_jpeg
from cli_support import (UNDER_WINE, target_path, host_path, command_line, run, write, read, archive_files,
                         read_report, TempCase, MEDIA_FIXTURES, VERIFY_SUMMARY)


def jpeg(date19, tag):
    return exif_jpeg.photo(date19, tag.encode() * 40)


def raw(date19, tag):
    """A TIFF-based RAW's date as a camera writes it: IFD0 and the Exif IFD,
    with bytes of its own behind them."""
    return exif_jpeg.exif_app1(date19)[10:] + tag.encode() * 40


def fixture(name):
    return lambda: read(os.path.join(MEDIA_FIXTURES, name))


def redated(name, date19):
    """A fixture with its capture date text (2021:03:04 05:06:07) moved to date19."""
    return lambda: read(os.path.join(MEDIA_FIXTURES, name)).replace(b"2021:03:04 05:06:07", date19.encode())


def xml(text):
    return ('<?xml version="1.0"?><x:xmpmeta xmlns:x="adobe:ns:meta/">%s</x:xmpmeta>\n' % text).encode()


# Each case: the files of one folder (name: bytes, or a function giving
# them), and what becomes of each: (outcome, reason, archive name, kind,
# the name of its shot's main file). Files of one case share nothing with
# another's; each case is filed into an archive of its own.
CASES = {
    "RAW, JPEG and both XMP schemes with darktable's versions": (
        {"IMG_0002.CR2": raw("2020:08:27 23:16:12", "raw"), "IMG_0002.JPG": jpeg("2020:08:27 23:16:12", "jpg"),
         "IMG_0002.CR2.xmp": xml("dt"), "IMG_0002.xmp": xml("lr"), "IMG_0002_01.CR2.xmp": xml("dt 1"),
         "IMG_0002.CR2.pp3": b"[Version]\nAppVersion=5.8\n"},
        {"IMG_0002.CR2": ("copied", None, "2020/08/27/20200827-231612-00.cr2", "tiff", None),
         "IMG_0002.JPG": ("copied", None, "2020/08/27/20200827-231612-00.jpg", "jpeg", "IMG_0002.CR2"),
         "IMG_0002.CR2.xmp": ("copied", None, "2020/08/27/20200827-231612-00.cr2.xmp", "xmp", "IMG_0002.CR2"),
         "IMG_0002.xmp": ("copied", None, "2020/08/27/20200827-231612-00.xmp", "xmp", "IMG_0002.CR2"),
         "IMG_0002_01.CR2.xmp": ("copied", None, "2020/08/27/20200827-231612-00_01.cr2.xmp", "xmp", "IMG_0002.CR2"),
         "IMG_0002.CR2.pp3": ("copied", None, "2020/08/27/20200827-231612-00.cr2.pp3", "pp3", "IMG_0002.CR2")}),
    "a RAW and a JPEG of one stem a second apart are two shots": (
        {"DSC_5.NEF": raw("2021:06:01 10:00:00", "nef"), "DSC_5.JPG": jpeg("2021:06:01 10:00:01", "jpg"),
         "DSC_5.xmp": xml("nef")},
        {"DSC_5.NEF": ("copied", None, "2021/06/01/20210601-100000-00.nef", "tiff", None),
         "DSC_5.JPG": ("copied", None, "2021/06/01/20210601-100001-00.jpg", "jpeg", None),
         "DSC_5.xmp": ("copied", None, "2021/06/01/20210601-100000-00.xmp", "xmp", "DSC_5.NEF")}),
    "a camera's recycled counter months apart": (
        {"IMG_9140.CR2": raw("2019:01:05 08:00:00", "jan"), "IMG_9140.JPG": jpeg("2019:04:20 18:30:00", "apr")},
        {"IMG_9140.CR2": ("copied", None, "2019/01/05/20190105-080000-00.cr2", "tiff", None),
         "IMG_9140.JPG": ("copied", None, "2019/04/20/20190420-183000-00.jpg", "jpeg", None)}),
    "Pixel's RAW and JPEG": (
        {"PXL_1.RAW-01.COVER.jpg": jpeg("2022:01:02 03:04:05", "cover"),
         "PXL_1.RAW-02.ORIGINAL.dng": raw("2022:01:02 03:04:05", "dng")},
        {"PXL_1.RAW-02.ORIGINAL.dng": ("copied", None, "2022/01/02/20220102-030405-00.dng", "tiff", None),
         "PXL_1.RAW-01.COVER.jpg": ("copied", None, "2022/01/02/20220102-030405-00.jpg", "jpeg",
                                    "PXL_1.RAW-02.ORIGINAL.dng")}),
    "an iPhone export: HEIC, Live Photo, edits and the original's edits": (
        {"IMG_0001.HEIC": fixture("photo.heic"), "IMG_0001.MOV": fixture("live.mov"),
         "IMG_0001.AAE": b"<?xml version='1.0'?><plist><dict/></plist>", "IMG_O0001.AAE": b"<plist/>"},
        {"IMG_0001.HEIC": ("copied", None, "2021/03/04/20210304-050607-00.heic", "heif", None),
         "IMG_0001.MOV": ("copied", None, "2021/03/04/20210304-050607-00.mov", "video", "IMG_0001.HEIC"),
         "IMG_0001.AAE": ("copied", None, "2021/03/04/20210304-050607-00.aae", "aae", "IMG_0001.HEIC"),
         "IMG_O0001.AAE": ("copied", None, "2021/03/04/20210304-050607-00_o.aae", "aae", "IMG_0001.HEIC")}),
    "an iPhone export's edited copies join their original's shot, its edits with them": (
        {"IMG_0020.HEIC": fixture("photo.heic"), "IMG_E0020.HEIC": fixture("live-still.heic"),
         "IMG_0020.MOV": fixture("live.mov"), "IMG_E0020.MOV": fixture("live-id.mov"),
         "IMG_0020.AAE": b"<?xml version='1.0'?><plist><dict/></plist>"},
        {"IMG_0020.HEIC": ("copied", None, "2021/03/04/20210304-050607-00.heic", "heif", None),
         "IMG_E0020.HEIC": ("copied", None, "2021/03/04/20210304-050607-00_e.heic", "edit", "IMG_0020.HEIC"),
         "IMG_0020.MOV": ("copied", None, "2021/03/04/20210304-050607-00.mov", "video", "IMG_0020.HEIC"),
         "IMG_E0020.MOV": ("copied", None, "2021/03/04/20210304-050607-00_e.mov", "edit", "IMG_0020.HEIC"),
         "IMG_0020.AAE": ("copied", None, "2021/03/04/20210304-050607-00.aae", "aae", "IMG_0020.HEIC")}),
    "an edited copy without its original files alone": (
        {"IMG_E0021.JPG": jpeg("2021:03:04 05:06:09", "edited")},
        {"IMG_E0021.JPG": ("copied", None, "2021/03/04/20210304-050609-00.jpg", "jpeg", None)}),
    "a RAW name holding a JPEG pairs as the still it is": (
        {"DSC_0001.NEF": jpeg("2020:01:02 03:04:05", "nef"), "DSC_0001.JPG": jpeg("2020:01:02 03:04:05", "jpg")},
        {"DSC_0001.JPG": ("copied", None, "2020/01/02/20200102-030405-00.jpg", "jpeg", None),
         "DSC_0001.NEF": ("copied", None, "2020/01/02/20200102-030405-01.jpg", "jpeg", None)}),
    "a camera's voice memo beside its photo": (
        {"IMG_0013.JPG": jpeg("2012:05:06 07:08:09", "memo"), "IMG_0013.WAV": b"RIFF\x04\0\0\0WAVE"},
        {"IMG_0013.JPG": ("copied", None, "2012/05/06/20120506-070809-00.jpg", "jpeg", None),
         "IMG_0013.WAV": ("copied", None, "2012/05/06/20120506-070809-00.wav", "wav", "IMG_0013.JPG")}),
    "a Takeout motion photo and the movie it gives beside it": (
        {"PXL_20200827_231612000.MP.jpg": lambda: jpeg("2020:08:27 23:16:12", "motion") + fixture("clip.mp4")(),
         "PXL_20200827_231612000.MP.mp4": fixture("clip-apple.mov")},
        {"PXL_20200827_231612000.MP.jpg": ("copied", None, "2020/08/27/20200827-231612-00.jpg", "jpeg", None),
         "PXL_20200827_231612000.MP.mp4": ("copied", None, "2020/08/27/20200827-231612-00.mp4", "video",
                                           "PXL_20200827_231612000.MP.jpg")}),
    "a Live Photo's movie 2 s after its still takes the still's date": (
        {"IMG_0003.JPG": jpeg("2021:03:04 05:06:05", "still"), "IMG_0003_HEVC.MOV": fixture("live.mov")},
        {"IMG_0003.JPG": ("copied", None, "2021/03/04/20210304-050605-00.jpg", "jpeg", None),
         "IMG_0003_HEVC.MOV": ("copied", None, "2021/03/04/20210304-050605-00.mov", "video", "IMG_0003.JPG")}),
    "a still and a movie of one stem 10 s apart are two shots": (
        {"IMG_0004.JPG": jpeg("2021:03:04 05:05:57", "still"), "IMG_0004.MOV": fixture("live.mov")},
        {"IMG_0004.JPG": ("copied", None, "2021/03/04/20210304-050557-00.jpg", "jpeg", None),
         "IMG_0004.MOV": ("copied", None, "2021/03/04/20210304-050607-00.mov", "video", None)}),
    # Halves made by ExifTool and ffmpeg: live-still.* and live-id.mov carry one identifier,
    # live-other-id.mov another, live.mov none; all were taken at 05:06:07.
    "an iPhone export whose halves carry one identifier": (
        {"IMG_0010.HEIC": fixture("live-still.heic"), "IMG_0010.MOV": fixture("live-id.mov"),
         "IMG_0010.AAE": b"<?xml version='1.0'?><plist><dict/></plist>"},
        {"IMG_0010.HEIC": ("copied", None, "2021/03/04/20210304-050607-00.heic", "heif", None),
         "IMG_0010.MOV": ("copied", None, "2021/03/04/20210304-050607-00.mov", "video", "IMG_0010.HEIC"),
         "IMG_0010.AAE": ("copied", None, "2021/03/04/20210304-050607-00.aae", "aae", "IMG_0010.HEIC")}),
    "equal identifiers pair halves 10 s apart": (
        {"IMG_0011.JPG": redated("live-still.jpg", "2021:03:04 05:06:17"), "IMG_0011.MOV": fixture("live-id.mov")},
        {"IMG_0011.JPG": ("copied", None, "2021/03/04/20210304-050617-00.jpg", "jpeg", None),
         "IMG_0011.MOV": ("copied", None, "2021/03/04/20210304-050617-00.mov", "video", "IMG_0011.JPG")}),
    "different identifiers never pair, even in one second": (
        {"IMG_0012.JPG": fixture("live-still.jpg"), "IMG_0012.MOV": fixture("live-other-id.mov")},
        {"IMG_0012.JPG": ("copied", None, "2021/03/04/20210304-050607-00.jpg", "jpeg", None),
         "IMG_0012.MOV": ("copied", None, "2021/03/04/20210304-050607-00.mov", "video", None)}),
    "a movie without an identifier pairs within 3 s with a still that has one": (
        {"IMG_0013.JPG": redated("live-still.jpg", "2021:03:04 05:06:09"), "IMG_0013.MOV": fixture("live.mov")},
        {"IMG_0013.JPG": ("copied", None, "2021/03/04/20210304-050609-00.jpg", "jpeg", None),
         "IMG_0013.MOV": ("copied", None, "2021/03/04/20210304-050609-00.mov", "video", "IMG_0013.JPG")}),
    "a GoPro's video, thumbnail and proxy": (
        {"GX010123.MP4": fixture("clip.mp4"), "GX010123.THM": jpeg("2020:08:27 23:16:12", "thm"),
         "GL010123.LRV": b"proxy" * 100},
        {"GX010123.MP4": ("copied", None, "2020/08/27/20200827-231612-00.mp4", "video", None),
         "GX010123.THM": ("copied", None, "2020/08/27/20200827-231612-00.thm", "thm", "GX010123.MP4"),
         "GL010123.LRV": ("copied", None, "2020/08/27/20200827-231612-00.lrv", "lrv", "GX010123.MP4")}),
    "a drone's video with its telemetry and proxy": (
        {"DJI_0001.MOV": fixture("clip-apple.mov"), "DJI_0001.SRT": b"1\n00:00:00,000 --> 00:00:00,033\n",
         "DJI_0001.LRF": b"low" * 100},
        {"DJI_0001.MOV": ("copied", None, "2020/08/27/20200827-231612-00.mov", "video", None),
         "DJI_0001.SRT": ("copied", None, "2020/08/27/20200827-231612-00.srt", "srt", "DJI_0001.MOV"),
         "DJI_0001.LRF": ("copied", None, "2020/08/27/20200827-231612-00.lrf", "lrv", "DJI_0001.MOV")}),
    "orphans, and a companion of a photo without a date": (
        {"lonely.xmp": xml("lonely"), "IMG_O5.AAE": b"<plist/>", "notes.txt": b"notes",
         "IMG_8.CR2": fixture("plain.jpg"), "IMG_8.CR2.xmp": xml("undated")},
        {"lonely.xmp": ("passed-over", "orphan-companion", None, "xmp", None),
         "IMG_O5.AAE": ("passed-over", "orphan-companion", None, "aae", None),
         "notes.txt": ("passed-over", "not-media-name", None, None, None),
         "IMG_8.CR2": ("passed-over", "no-date", None, "tiff", None),
         "IMG_8.CR2.xmp": ("passed-over", "shot-not-filed", None, "xmp", "IMG_8.CR2")}),
    "shots of one second take numbers of their own": (
        {"A.JPG": jpeg("2018:05:01 12:00:00", "a"), "A.xmp": xml("a"), "B.JPG": jpeg("2018:05:01 12:00:00", "b"),
         "B.JPG.xmp": xml("b")},
        {"A.JPG": ("copied", None, "2018/05/01/20180501-120000-00.jpg", "jpeg", None),
         "A.xmp": ("copied", None, "2018/05/01/20180501-120000-00.xmp", "xmp", "A.JPG"),
         "B.JPG": ("copied", None, "2018/05/01/20180501-120000-01.jpg", "jpeg", None),
         "B.JPG.xmp": ("copied", None, "2018/05/01/20180501-120000-01.jpg.xmp", "xmp", "B.JPG")}),
}


def make_case(folder, files):
    for name, data in files.items():
        write(os.path.join(folder, name), data() if callable(data) else data)


@unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
class ShotTest(TempCase):
    def file(self, src, archive, *options, dry=False):
        """Files SRC into ARCHIVE: the exit status and {source name: (outcome,
        reason, archive name, kind, main file's name, detail)}."""
        report = self.path("dry.jsonl" if dry else "real.jsonl")
        args = list(options) + (["--dry-run"] if dry else []) + [
            "--report", target_path(report), "--archive", target_path(archive), target_path(src)]
        result = run(args)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        decisions = {}
        for record in read_report(report):
            name = os.path.relpath(host_path(record["path"]), src)
            archived = record["archive"]
            if archived:
                archived = os.path.relpath(host_path(archived), archive).replace(os.sep, "/")
            main = record.get("companion_of")
            if main:
                self.assertEqual(os.path.dirname(host_path(main)), os.path.dirname(host_path(record["path"])))
                main = os.path.basename(host_path(main))
            decisions[name] = (record["outcome"], record["reason"], archived, record.get("kind"), main,
                               record["detail"])
        return result.returncode, decisions

    def test_each_case_is_filed_as_its_shots_and_the_dry_run_decides_alike(self):
        for title, (files, expected) in CASES.items():
            with self.subTest(case=title):
                src, archive = self.path(title, "src"), self.path(title, "archive")
                make_case(src, files)
                _, dry = self.file(src, archive, dry=True)
                self.assertFalse(os.path.exists(archive), "a dry run makes nothing")
                status, real = self.file(src, archive)
                self.assertEqual(status, 0)
                self.assertEqual({name: d[:5] for name, d in real.items()}, expected)
                self.assertEqual(dry, real)
                # Every copy holds its source's bytes, and nothing else is there.
                filed = archive_files(archive)
                self.assertEqual(filed, {d[2]: read(os.path.join(src, name))
                                         for name, d in real.items() if d[0] == "copied"})
                # A second run finds every file of every shot held.
                _, again = self.file(src, archive)
                self.assertEqual({name: d[0] for name, d in again.items() if d[0] != "passed-over"},
                                 {name: "already-held" for name, d in real.items() if d[0] == "copied"})

    def test_a_video_dated_by_its_thumbnail_and_a_movie_by_its_still_say_so(self):
        src, archive = self.path("src"), self.path("archive")
        make_case(src, {"MVI_0004.MP4": fixture("clip.mp4"), "MVI_0004.THM": jpeg("2020:08:27 23:16:12", "thm"),
                        "IMG_0003.JPG": jpeg("2021:03:04 05:06:05", "still"), "IMG_0003.MOV": fixture("live.mov")})
        # The movie header's UTC time would name the video 21:16:12 in UTC.
        result = subprocess.run(command_line(["--report", target_path(self.path("r.jsonl")), "--archive",
                                              target_path(archive), target_path(src)]),
                                env=dict(os.environ, TZ="UTC0"), capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        sources = {os.path.basename(host_path(r["path"])): r.get("date_source") for r in read_report(self.path("r.jsonl"))}
        self.assertEqual(sources["MVI_0004.MP4"], "thm:DateTimeOriginal")
        self.assertEqual(sources["IMG_0003.MOV"], "quicktime:creationdate")  # its own, two seconds later
        self.assertIn("2020/08/27/20200827-231612-00.mp4", archive_files(archive))

    def test_window_rules_pass_companions_over_as_before(self):
        files, _ = CASES["an iPhone export: HEIC, Live Photo, edits and the original's edits"]
        src, archive = self.path("src"), self.path("archive")
        make_case(src, files)
        _, decided = self.file(src, archive, "--window-rules")
        self.assertEqual({name: d[:2] for name, d in decided.items()},
                         {name: ("passed-over", "not-jpeg-name") for name in files})

    def raw_shot(self):
        src, archive = self.path("src"), self.path("archive")
        make_case(src, {"IMG_0002.CR2": raw("2020:08:27 23:16:12", "raw"), "IMG_0002.CR2.xmp": xml("first"),
                        "IMG_0002.JPG": jpeg("2020:08:27 23:16:12", "jpg")})
        return src, archive

    def test_a_sidecar_added_after_the_first_run_joins_its_shot(self):
        src, archive = self.raw_shot()
        self.assertEqual(self.file(src, archive)[0], 0)
        write(os.path.join(src, "IMG_0002.xmp"), xml("written later"))
        write(os.path.join(src, "IMG_0002_02.CR2.xmp"), xml("version 2"))
        status, decided = self.file(src, archive)
        self.assertEqual(status, 0)
        self.assertEqual({name: d[:3] for name, d in decided.items()}, {
            "IMG_0002.CR2": ("already-held", None, "2020/08/27/20200827-231612-00.cr2"),
            "IMG_0002.JPG": ("already-held", None, "2020/08/27/20200827-231612-00.jpg"),
            "IMG_0002.CR2.xmp": ("already-held", None, "2020/08/27/20200827-231612-00.cr2.xmp"),
            "IMG_0002.xmp": ("copied", None, "2020/08/27/20200827-231612-00.xmp"),
            "IMG_0002_02.CR2.xmp": ("copied", None, "2020/08/27/20200827-231612-00_02.cr2.xmp")})

    def test_a_differing_companion_that_is_no_sidecar_fails_and_the_archives_is_kept_as_it_is(self):
        src, archive = self.path("src"), self.path("archive")
        make_case(src, {"DJI_0001.MOV": fixture("clip-apple.mov"), "DJI_0001.SRT": b"1\n00:00:00,000 --> 00:00:00,033\n"})
        self.file(src, archive)
        held = os.path.join(archive, "2020", "08", "27", "20200827-231612-00.srt")
        before = archive_files(archive)
        write(os.path.join(src, "DJI_0001.SRT"), b"1\n00:00:00,000 --> 00:00:00,040\n")
        for dry in (True, False):
            with self.subTest(dry=dry):
                status, decided = self.file(src, archive, dry=dry)
                self.assertEqual(status, 1)
                outcome, reason, archived, kind, main, detail = decided["DJI_0001.SRT"]
                self.assertEqual((outcome, reason, archived, kind, main),
                                 ("failed", "companion-differs", "2020/08/27/20200827-231612-00.srt", "srt",
                                  "DJI_0001.MOV"))
                self.assertIn(os.path.basename(held), detail)
                self.assertIn("DJI_0001.SRT", detail.replace(os.path.basename(held), ""))
                self.assertEqual(archive_files(archive), before)

    # Each case: what the archive's copy of IMG_0002.CR2.xmp becomes after
    # the first filing (None: as filed), then the card's sidecar at each
    # later run and where it ends: (outcome, archive name's tail).
    SIDECAR_CASES = {
        "edited in the archive, as filed on the card": (
            xml("rated 5 in the archive"), [(xml("first"), ("already-held", "00.cr2.xmp"))]),
        "edited on the card, as filed in the archive": (
            None, [(xml("edited on the card"), ("copied", "00.cr2.v2.xmp")),
                   (xml("edited on the card"), ("already-held", "00.cr2.v2.xmp")),
                   (xml("edited on the card again"), ("copied", "00.cr2.v3.xmp")),
                   (xml("first"), ("already-held", "00.cr2.xmp"))]),
        "edited on both": (
            xml("rated 5 in the archive"), [(xml("edited on the card"), ("copied", "00.cr2.v2.xmp")),
                                            (xml("edited on the card"), ("already-held", "00.cr2.v2.xmp"))]),
    }

    def test_a_cards_sidecar_is_held_as_filed_or_filed_as_a_new_version(self):
        day = "2020/08/27/20200827-231612-"
        for title, (archive_edit, runs) in self.SIDECAR_CASES.items():
            with self.subTest(case=title):
                src, archive = self.path(title, "src"), self.path(title, "archive")
                make_case(src, {"IMG_0002.CR2": raw("2020:08:27 23:16:12", "raw"), "IMG_0002.CR2.xmp": xml("first"),
                                "IMG_0002.JPG": jpeg("2020:08:27 23:16:12", "jpg")})
                self.assertEqual(self.file(src, archive)[0], 0)
                first = os.path.join(archive, *(day + "00.cr2.xmp").split("/"))
                if archive_edit:
                    write(first, archive_edit)
                for card, (outcome, tail) in runs:
                    write(os.path.join(src, "IMG_0002.CR2.xmp"), card)
                    before = archive_files(archive)
                    wipe, _ = self.file(src, archive, "--safe-to-wipe")
                    self.assertEqual(wipe, 0 if outcome == "already-held" else 1)
                    _, dry = self.file(src, archive, dry=True)
                    status, real = self.file(src, archive)
                    self.assertEqual(status, 0)
                    self.assertEqual(dry, real)
                    self.assertEqual(real["IMG_0002.CR2.xmp"][:3], (outcome, None, day + tail))
                    self.assertEqual(archive_files(archive),
                                     dict(before, **({day + tail: card} if outcome == "copied" else {})))
                self.assertEqual(read(first), archive_edit or xml("first"))
                self.assertEqual(self.verify(archive)[0], 0)

    def test_a_shot_takes_the_first_number_free_for_all_its_names(self):
        src, archive = self.raw_shot()
        # Another photo holds the JPEG's name at -00: the RAW's is free there,
        # but the shot moves on whole.
        other = jpeg("2020:08:27 23:16:12", "another camera")
        write(os.path.join(archive, "2020", "08", "27", "20200827-231612-00.jpg"), other)
        status, decided = self.file(src, archive)
        self.assertEqual(status, 0)
        self.assertEqual({name: d[2] for name, d in decided.items()}, {
            "IMG_0002.CR2": "2020/08/27/20200827-231612-01.cr2",
            "IMG_0002.JPG": "2020/08/27/20200827-231612-01.jpg",
            "IMG_0002.CR2.xmp": "2020/08/27/20200827-231612-01.cr2.xmp"})

    def test_a_member_held_under_another_number_is_never_copied_again(self):
        day = "2020/08/27/20200827-231612-"
        the_jpeg = jpeg("2020:08:27 23:16:12", "jpg")
        another_raw = raw("2020:08:27 23:16:12", "another camera")
        # (what the archive holds before, where each file of the shot ends)
        cases = {
            "the shot moves to the number its JPEG is held under":
                ({"01.jpg": the_jpeg},
                 {"IMG_0002.CR2": ("copied", day + "01.cr2"), "IMG_0002.JPG": ("already-held", day + "01.jpg")}),
            "the JPEG stays held above where its RAW goes":
                ({"01.jpg": the_jpeg, "01.cr2": another_raw},
                 {"IMG_0002.CR2": ("copied", day + "00.cr2"), "IMG_0002.JPG": ("already-held", day + "01.jpg")}),
            "the JPEG stays held below where its RAW goes":
                ({"00.jpg": the_jpeg, "00.cr2": another_raw},
                 {"IMG_0002.CR2": ("copied", day + "01.cr2"), "IMG_0002.JPG": ("already-held", day + "00.jpg")}),
        }
        for title, (held, expected) in cases.items():
            with self.subTest(case=title):
                src, archive = self.path(title, "src"), self.path(title, "archive")
                make_case(src, {"IMG_0002.CR2": raw("2020:08:27 23:16:12", "raw"), "IMG_0002.JPG": the_jpeg})
                for tail, data in held.items():
                    write(os.path.join(archive, *(day + tail).split("/")), data)
                _, dry = self.file(src, archive, dry=True)
                status, real = self.file(src, archive)
                self.assertEqual(status, 0)
                self.assertEqual({name: d[:3:2] for name, d in real.items()}, expected)
                self.assertEqual(dry, real)
                filed = archive_files(archive)
                self.assertEqual(sorted(filed.values()).count(the_jpeg), 1)

    def test_two_companions_asking_for_one_name(self):
        for same in (True, False):
            with self.subTest(same_bytes=same):
                src, archive = self.path(str(same), "src"), self.path(str(same), "archive")
                make_case(src, {"GX010123.MP4": fixture("clip.mp4"), "GX010123.LRV": b"proxy" * 100,
                                "GL010123.LRV": b"proxy" * 100 if same else b"other proxy" * 100})
                for run_number in (1, 2):
                    _, dry = self.file(src, archive, dry=True)
                    status, real = self.file(src, archive)
                    self.assertEqual(status, 0)
                    self.assertEqual(dry, real)
                    proxies = {name: d for name, d in real.items() if name.endswith(".LRV")}
                    outcomes = sorted(d[:2] for d in proxies.values())
                    held = ("already-held", None)
                    if same:
                        self.assertEqual(outcomes, [held, held] if run_number == 2 else [held, ("copied", None)])
                    else:
                        taken = ("passed-over", "companion-name-taken")
                        self.assertEqual(outcomes, [held if run_number == 2 else ("copied", None), taken])
                        name, passed = next((n, d) for n, d in proxies.items() if d[1] == "companion-name-taken")
                        other = next(n for n in proxies if n != name)
                        self.assertIn(other, passed[5])
                        self.assertIn(os.path.basename(proxies[other][2]), passed[5])
                    # One name for both, the video's base (its date depends on the zone).
                    names = {d[2] for d in proxies.values() if d[2]}
                    self.assertEqual(len(names), 1)
                    self.assertEqual(names.pop(), real["GX010123.MP4"][2][:-len("mp4")] + "lrv")

    @unittest.skipIf(UNDER_WINE or not shutil.which("strace"), "kills at a system call: native, with strace")
    def test_a_run_killed_between_a_photo_and_its_sidecar_is_completed_by_the_next(self):
        src, archive = self.raw_shot()
        expected = {"2020/08/27/20200827-231612-00" + tail: read(os.path.join(src, name)) for name, tail in
                    [("IMG_0002.CR2", ".cr2"), ("IMG_0002.JPG", ".jpg"), ("IMG_0002.CR2.xmp", ".cr2.xmp")]}
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        command = command_line(["-q", "--archive", archive, src])
        for use in (1, 2, 3):  # the shot's files are named one by one: the photo first
            with self.subTest(naming=use):
                shutil.rmtree(archive, ignore_errors=True)
                kills = []
                for call in ("linkat", "renameat2"):  # a copy is named by one or the other
                    kills += ["-e", "inject=%s:signal=SIGKILL:when=%d" % (call, use)]
                killed = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=linkat,renameat2"]
                                        + kills + command, env=env, capture_output=True, timeout=600)
                self.assertNotEqual(killed.returncode, 0)
                left = {name: data for name, data in archive_files(archive).items() if not name.startswith(".")
                        and "/." not in name}
                self.assertLess(len(left), len(expected))
                for name, data in left.items():
                    self.assertEqual(expected.get(name), data, name)
                again = subprocess.run(command, env=env, capture_output=True, timeout=600)
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertEqual(archive_files(archive), expected)

    # What the check says of a file whose sum stands but which is gone, and
    # of a sidecar changed since it was filed.
    GONE = "missing: its sum stands in the day folder's manifest-sha256.txt, the file is gone"
    EDITED = "edited since filed: its bytes differ from its sum when filed; tools write their edits into sidecars"

    def verify(self, archive):
        result = run(["--verify", "--archive", target_path(archive)])
        findings = {}
        for line in result.stdout.splitlines():
            if VERIFY_SUMMARY.match(line):
                continue
            path, _, problem = line.partition(": ")
            findings[os.path.relpath(host_path(path), archive).replace(os.sep, "/")] = problem
        return result.returncode, findings

    def test_the_archive_check_knows_shots_and_their_companions(self):
        archive = self.path("archive")
        for title, (files, _) in CASES.items():
            make_case(self.path(title), files)
            self.file(self.path(title), archive)
        self.assertEqual(self.verify(archive), (0, {}))
        day = os.path.join(archive, "2020", "08", "27")
        live = os.path.join(archive, "2021", "03", "04")
        damaged = [
            ("a sidecar whose photo is gone", lambda: os.remove(os.path.join(day, "20200827-231612-00.cr2")),
             {"2020/08/27/20200827-231612-00.cr2": self.GONE,
              "2020/08/27/20200827-231612-00.cr2.xmp": "companion of no photo or video: no 20200827-231612-00.cr2 beside it",
              "2020/08/27/20200827-231612-00_01.cr2.xmp": "companion of no photo or video: no 20200827-231612-00.cr2 beside it",
              "2020/08/27/20200827-231612-00.cr2.pp3": "companion of no photo or video: no 20200827-231612-00.cr2 beside it"}),
            ("a sidecar of no base at all", lambda: write(os.path.join(day, "20200827-231612-07.xmp"), xml("x")),
             {"2020/08/27/20200827-231612-07.xmp":
              "companion of no photo or video: no photo or video 20200827-231612-07.* beside it"}),
            ("an XMP that is not XML", lambda: write(os.path.join(day, "20200827-231612-00.xmp"), b"lr settings"),
             {"2020/08/27/20200827-231612-00.xmp": "not XML: xmp"}),
            ("an AAE that never closes a tag", lambda: write(os.path.join(live, "20210304-050607-00.aae"), b"<plist"),
             {"2021/03/04/20210304-050607-00.aae": "not XML: aae"}),
            ("an XMP behind a byte order mark is XML", lambda: write(os.path.join(day, "20200827-231612-00.xmp"),
                                                                   b"\xef\xbb\xbf \n" + xml("bom")),
             {"2020/08/27/20200827-231612-00.xmp": self.EDITED}),
            ("a Live Photo's movie without its still is two seconds off its name",
             lambda: os.remove(os.path.join(live, "20210304-050605-00.jpg")),
             {"2021/03/04/20210304-050605-00.jpg": self.GONE,
              "2021/03/04/20210304-050605-00.mov": "name's date differs from its capture date: QuickTime creation date "
                                                   "2021:03:04 05:06:07"}),
        ]
        for what, damage, findings in damaged:
            with self.subTest(damage=what):
                # A sidecar's edit is a note; any other finding is a problem.
                status = 1 if any(problem != self.EDITED for problem in findings.values()) else 0
                shutil.rmtree(archive)
                for title, (files, _) in CASES.items():
                    self.file(self.path(title), archive)
                damage()
                self.assertEqual(self.verify(archive), (status, findings))


if __name__ == "__main__":
    cli_support.main(__doc__)

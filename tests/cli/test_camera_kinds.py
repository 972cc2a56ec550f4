"""zorvane-file filing the kinds older cameras, camcorders and phones write
(AVI, AVCHD's MTS, Blu-ray's M2TS, 3G2, MPO, WebP, PNG's EXIF text chunks,
RAF, MRW, X3F, IIQ, and a Fujifilm JPEG whose DateTimeOriginal is blank),
end to end: the name and date each is filed under, then --verify and
--safe-to-wipe over what was filed.

Usage: test_camera_kinds.py ZORVANE_FILE [unittest arguments...], run
through tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the
Windows build under Wine).
"""
import os
import struct
import unittest

import cli_support
import exif_jpeg
from cli_support import target_path, host_path, run, write, read, archive_files, read_report, TempCase, MEDIA_FIXTURES


def fixture(name):
    return read(os.path.join(MEDIA_FIXTURES, name))


def tiff(original, digitized):
    """A little-endian TIFF structure: IFD0 with the Exif IFD's pointer, the
    Exif IFD with both dates."""
    ifd0 = struct.pack("<HHHII", 1, 0x8769, 4, 1, 26) + struct.pack("<I", 0)
    exif = struct.pack("<H", 2) + struct.pack("<HHII", 0x9003, 2, 20, 56) + struct.pack("<HHII", 0x9004, 2, 20, 76)
    return b"II*\0" + struct.pack("<I", 8) + ifd0 + exif + struct.pack("<I", 0) + original + b"\0" + digitized + b"\0"


def jpeg_of(tiff_bytes, tag):
    app1 = b"Exif\0\0" + tiff_bytes
    return b"\xff\xd8\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + b"\xff\xda\0\x02" + tag * 50 + b"\xff\xd9"


def raf(jpeg):
    """Fujifilm's RAF: its header, the JPEG's offset and length at 84."""
    header = b"FUJIFILMCCD-RAW 0201FF383501" + b"\0" * 32 + b"0100" + b"\0" * 20
    header += struct.pack(">II", 148, len(jpeg)) + b"\0" * 16
    return header + b"\0" * (148 - len(header)) + jpeg


def mrw(tiff_bytes):
    """Minolta's MRW: "\\0MRM", its blocks' length, a TTW block holding TIFF."""
    blocks = b"\0TTW" + struct.pack(">I", len(tiff_bytes)) + tiff_bytes
    return b"\0MRM" + struct.pack(">I", len(blocks)) + blocks + b"raw data"


def x3f(jpeg):
    """Sigma's X3F: a JPEG preview section and the directory its last 4 bytes point at."""
    head = b"FOVb" + struct.pack("<I", 0x00020003) + b"\0" * 64
    section = b"SECi" + struct.pack("<7I", 0x00020000, 2, 18, 0, 0, 0, 0)[:24] + jpeg
    directory = b"SECd" + struct.pack("<II", 0x00020000, 1) + struct.pack("<II", len(head), len(section)) + b"IMA2"
    return head + section + directory + struct.pack("<I", len(head) + len(section))


DATED = b"2022:07:08 09:10:11"
BLANK = b" " * 4 + b":  :     :  :  "

# name: (bytes, archive name, kind, date_source)
CAMERA_FILES = {
    "MVI_0016.AVI": (lambda: fixture("clip-idit.avi"), "2019/05/06/20190506-070809-00.avi", "avi", "avi:IDIT"),
    "PRIVATE/AVCHD/BDMV/STREAM/00000.MTS": (lambda: fixture("clip.mts"), "2024/03/15/20240315-103045-01.mts",
                                            "mpeg-ts", "mdpm:DateTimeOriginal"),
    "BDMV/STREAM/00001.m2ts": (lambda: fixture("clip.m2ts"), "2024/03/15/20240315-103045-00.mts", "mpeg-ts",
                               "mdpm:DateTimeOriginal"),
    "phone.3g2": (lambda: fixture("clip.3g2"), "2019/05/06/20190506-070809-00.3g2", "video", "mvhd"),
    "DSCF0001.MPO": (lambda: fixture("photo.mpo"), "2021/03/04/20210304-050607-00.mpo", "jpeg",
                     "exif:DateTimeOriginal"),
    "saved.webp": (lambda: fixture("photo.webp"), "2021/03/04/20210304-050607-00.webp", "webp",
                   "exif:DateTimeOriginal"),
    "old.png": (lambda: fixture("profile.png"), "2021/03/04/20210304-050607-00.png", "png", "exif:DateTimeOriginal"),
    "DSCF0002.RAF": (lambda: raf(jpeg_of(tiff(DATED, DATED), b"r")), "2022/07/08/20220708-091011-00.raf", "raf",
                     "exif:DateTimeOriginal"),
    "PICT0003.MRW": (lambda: mrw(tiff(DATED, DATED)), "2022/07/08/20220708-091011-00.mrw", "mrw",
                     "exif:DateTimeOriginal"),
    "SDIM0004.X3F": (lambda: x3f(jpeg_of(tiff(DATED, DATED), b"x")), "2022/07/08/20220708-091011-00.x3f", "x3f",
                     "exif:DateTimeOriginal"),
    "P0005.IIQ": (lambda: tiff(DATED, DATED) + b"phase one", "2022/07/08/20220708-091011-00.iiq", "tiff",
                  "exif:DateTimeOriginal"),
    # A Fujifilm JPEG: DateTimeOriginal all blanks, the date in DateTimeDigitized.
    "DSCF0006.JPG": (lambda: jpeg_of(tiff(BLANK, DATED), b"f"), "2022/07/08/20220708-091011-00.jpg", "jpeg",
                     "exif:DateTimeDigitized"),
}


@unittest.skipUnless(MEDIA_FIXTURES, "ZORVANE_MEDIA_FIXTURES is not set")
class CameraKindsTest(TempCase):
    def test_every_kind_is_filed_by_its_date_then_verified_and_safe_to_wipe(self):
        for name, (data, *_) in CAMERA_FILES.items():
            write(self.path("card", name), data())
        report, archive = self.path("report.jsonl"), self.path("archive")
        result = cli_support.run(["--report", target_path(report), "--archive", target_path(archive),
                                  target_path(self.path("card"))])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        records = {os.path.relpath(host_path(r["path"]), self.path("card")).replace(os.sep, "/"): r
                   for r in read_report(report)}
        filed = archive_files(archive)
        for name, (data, archived, kind, source) in CAMERA_FILES.items():
            with self.subTest(name=name):
                record = records[name]
                self.assertEqual((record["outcome"], record["kind"], record["date_source"]), ("copied", kind, source),
                                 record["detail"])
                self.assertEqual(os.path.relpath(host_path(record["archive"]), archive).replace(os.sep, "/"), archived)
                self.assertEqual(filed[archived], data())
        # The camcorder's zone is told, not applied: the name keeps its clock's time.
        self.assertEqual(records["PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"]["detail"],
                         "recorded at UTC+09:00 by the camera's clock")
        self.assertEqual(records["MVI_0016.AVI"]["detail"], "")
        self.assertNotIn("warning", result.stderr)
        verify = run(["--verify", "--archive", target_path(archive)])
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        wipe = run(["--safe-to-wipe", "--archive", target_path(archive), target_path(self.path("card"))])
        self.assertEqual(wipe.returncode, 0, wipe.stdout + wipe.stderr)
        self.assertIn("safe to wipe: all %d" % len(CAMERA_FILES), wipe.stdout + wipe.stderr)


if __name__ == "__main__":
    cli_support.main(__doc__)

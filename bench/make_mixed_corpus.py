#!/usr/bin/python3
"""Writes a mixed benchmark corpus: a phone's camera roll of photos and videos.

The roll is a phone export gathered over several years (2016 to 2024), in
the proportions such a roll has: mostly photos, the older years' JPEG and
the newer years' HEIC, a tenth screenshots, a tenth videos, now and then a
RAW photo:
  JPEG  55%  camera photos, ~3 MiB (IMG_1234.JPG, PXL_20231224_101010123.jpg)
  HEIC  20%  camera photos, ~1.3 MiB; a quarter with their Live Photo MOV
  PNG   10%  screenshots (Screenshot_20200827-231612.png), half with eXIf
  MP4    7%  videos with moov behind mdat, as phones and ffmpeg write them
  MOV    5%  videos with Apple's creation-date key, and the Live Photo MOVs
  DNG    3%  RAW photos (DNG-like: IFD0, an Exif IFD, a few MiB of raw data)

With --companions, what goes with the photos is written beside them too:
an editor's XMP sidecar for every RAW and half of them with the camera's
JPEG of the same shot, and Apple's edits (.AAE) for a fifth of the HEICs.

The templates are made once by the tools that write such files (ImageMagick,
ExifTool, heif-enc, ffmpeg; tools/setup.sh installs them) into TEMPLATES
(by default OUTDIR-templates); the RAW is built here. Every file of the
corpus is a template with its dates rewritten in place (EXIF texts, Apple's
key, the movie header's time) and a few bytes of its image or media data
changed, so that no two files are the same. Generation is seeded.

Usage: make_mixed_corpus.py [--count N] [--seed S] [--templates DIR] OUTDIR
"""

import argparse
import datetime
import os
import random
import struct
import subprocess
import zlib

import exif_jpeg

KIB = 1024
MIB = 1024 * KIB

TEMPLATE_DATE = "2021:03:04 05:06:07"
TEMPLATE_APPLE = "2020-08-27T23:16:12+0200"  # as ExifTool stores what it is given below
MP4_EPOCH = datetime.datetime(1904, 1, 1)

# kind, share of the roll
KINDS = [("jpeg", 0.55), ("heic", 0.20), ("png", 0.10), ("mp4", 0.07), ("mov", 0.05), ("dng", 0.03)]


def run(*command, cwd):
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def make_templates(folder):
    """The real files that every corpus file is made from."""
    stamp = os.path.join(folder, "done.stamp")
    if os.path.exists(stamp):
        return
    os.makedirs(folder, exist_ok=True)
    exif = ["exiftool", "-q", "-q", "-overwrite_original"]
    dated = ["-DateTimeOriginal=" + TEMPLATE_DATE, "-CreateDate=" + TEMPLATE_DATE, "-Make=Apple",
             "-Model=iPhone 12"]
    run("convert", "-size", "4032x3024", "gradient:orange-navy", "-attenuate", "0.5", "+noise", "Gaussian",
        "-quality", "88", "photo.jpg", cwd=folder)
    run(*exif, *dated, "photo.jpg", cwd=folder)
    # HEIC of a smaller image: heif-enc takes long over 12 megapixels.
    run("convert", "-size", "2016x1512", "gradient:orange-navy", "-attenuate", "0.5", "+noise", "Gaussian",
        "-quality", "90", "heic-source.jpg", cwd=folder)
    run(*exif, *dated, "heic-source.jpg", cwd=folder)
    run("heif-enc", "-q", "60", "heic-source.jpg", "-o", "photo.heic", cwd=folder)
    # A screenshot: flat colours and a photo within.
    run("convert", "-size", "1170x2532", "gradient:white-skyblue", "(", "-size", "900x500",
        "gradient:orange-navy", "-attenuate", "0.15", "+noise", "Gaussian", ")", "-geometry", "+35+400",
        "-composite", "screenshot.png", cwd=folder)
    run("cp", "screenshot.png", "screenshot-exif.png", cwd=folder)
    run(*exif, "-DateTimeOriginal=" + TEMPLATE_DATE, "screenshot-exif.png", cwd=folder)
    def video(seconds, name):
        run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
            "testsrc=duration=%d:size=1280x720:rate=30,noise=alls=12:allf=t" % seconds, "-c:v", "mpeg4",
            "-q:v", "3", "-metadata", "creation_time=2020-08-27T21:16:12Z", name, cwd=folder)
    video(6, "clip.mp4")  # moov behind mdat: ffmpeg's default
    video(2, "live.mov")
    run(*exif, "-Keys:CreationDate=2020:08:27 23:16:12+02:00", "live.mov", cwd=folder)
    with open(os.path.join(folder, "raw.dng"), "wb") as f:
        f.write(dng_like(random.Random(0)))
    open(stamp, "w").close()


def dng_like(rng, width=2000, height=1500):
    """A DNG-like RAW: IFD0 with the camera, the raw image's one strip and
    the Exif IFD's pointer; the Exif IFD with both dates; 16-bit raw data."""
    order = "<"
    data_size = width * height * 2

    def pack(fmt, *values):
        return struct.pack(order + fmt, *values)

    def ifd0(exif_offset, strip_offset):
        return exif_jpeg.tiff_ifd(order, [
            (0x00FE, exif_jpeg.TYPE_LONG, pack("I", 0), 1),  # NewSubfileType: the main image
            (0x0100, exif_jpeg.TYPE_LONG, pack("I", width), 1),
            (0x0101, exif_jpeg.TYPE_LONG, pack("I", height), 1),
            (0x0102, exif_jpeg.TYPE_SHORT, pack("H", 16), 1),
            (0x0103, exif_jpeg.TYPE_SHORT, pack("H", 1), 1),  # uncompressed
            (0x0106, exif_jpeg.TYPE_SHORT, pack("H", 32803), 1),  # colour filter array
            exif_jpeg.ascii_entry(0x010F, "Apple"),
            exif_jpeg.ascii_entry(0x0110, "iPhone 12 Pro"),
            (0x0111, exif_jpeg.TYPE_LONG, pack("I", strip_offset), 1),
            (0x0115, exif_jpeg.TYPE_SHORT, pack("H", 1), 1),
            (0x0116, exif_jpeg.TYPE_LONG, pack("I", height), 1),
            (0x0117, exif_jpeg.TYPE_LONG, pack("I", data_size), 1),
            (0x8769, exif_jpeg.TYPE_LONG, pack("I", exif_offset), 1),
            (0xC612, 1, bytes([1, 4, 0, 0]), 4),  # DNGVersion
        ], 8)

    exif_offset = 8 + len(ifd0(0, 0))
    exif_ifd = exif_jpeg.tiff_ifd(order, [exif_jpeg.ascii_entry(0x9003, TEMPLATE_DATE),
                                          exif_jpeg.ascii_entry(0x9004, TEMPLATE_DATE)], exif_offset)
    strip_offset = exif_offset + len(exif_ifd)
    header = b"II" + pack("HI", 42, 8) + ifd0(exif_offset, strip_offset) + exif_ifd
    return header + rng.randbytes(data_size)


def exif_text(moment):
    return moment.strftime("%Y:%m:%d %H:%M:%S").encode()


def jpeg_scan_start(data):
    """Where the entropy-coded data of a JPEG begins: behind the SOS segment."""
    at = 2
    while data[at + 1] != 0xDA:
        at += 2 + struct.unpack_from(">H", data, at + 2)[0]
    return at + 2 + struct.unpack_from(">H", data, at + 2)[0]


def vary_jpeg(data, rng, start):
    """Changes a few scan bytes; none becomes or follows 0xFF, so every
    marker stays where it was."""
    for _ in range(16):
        at = rng.randrange(start + 1, len(data) - 2)
        if data[at] != 0xFF and data[at - 1] != 0xFF:
            data[at] = rng.randrange(0xFF)


def vary_span(data, rng, start, end):
    for _ in range(16):
        data[rng.randrange(start, end)] = rng.randrange(256)


def box_range(data, box_type):
    """Payload start and end of the first top-level box of type."""
    at = 0
    while at + 8 <= len(data):
        size, kind = struct.unpack_from(">I4s", data, at)
        header = 8
        if size == 1:
            size = struct.unpack_from(">Q", data, at + 8)[0]
            header = 16
        elif size == 0:
            size = len(data) - at
        if kind == box_type:
            return at + header, at + size
        at += size
    raise ValueError("no %s box" % box_type)


def set_movie_time(data, moment_utc):
    """The movie header's creation and modification times."""
    at = data.find(b"mvhd")
    seconds = int((moment_utc - MP4_EPOCH).total_seconds())
    if data[at + 4] == 1:
        struct.pack_into(">QQ", data, at + 8, seconds, seconds)
    else:
        struct.pack_into(">II", data, at + 8, seconds, seconds)


def png_with_comment(data, rng):
    """A tEXt chunk of its own in front of the image data, with its CRC."""
    body = b"Comment\0" + rng.randbytes(8).hex().encode()
    chunk = struct.pack(">I", len(body)) + b"tEXt" + body + struct.pack(">I", zlib.crc32(b"tEXt" + body))
    at = data.find(b"IDAT") - 4
    return data[:at] + chunk + data[at:]


def fix_png_crc(data, chunk_type):
    at = data.find(chunk_type) - 4
    length = struct.unpack_from(">I", data, at)[0]
    struct.pack_into(">I", data, at + 8 + length, zlib.crc32(bytes(data[at + 4:at + 8 + length])))


class Roll:
    """Writes files of every kind from the templates."""

    def __init__(self, templates, out, rng):
        def read(name):
            with open(os.path.join(templates, name), "rb") as f:
                return f.read()
        self.jpeg, self.heic = read("photo.jpg"), read("photo.heic")
        self.png, self.png_exif = read("screenshot.png"), read("screenshot-exif.png")
        self.mp4, self.mov, self.dng = read("clip.mp4"), read("live.mov"), read("raw.dng")
        for template, text in [(self.jpeg, TEMPLATE_DATE), (self.heic, TEMPLATE_DATE), (self.png_exif, TEMPLATE_DATE),
                               (self.dng, TEMPLATE_DATE), (self.mov, TEMPLATE_APPLE)]:
            if text.encode() not in template:
                raise SystemExit("make_mixed_corpus: a template lacks its date %s; remove %s" % (text, templates))
        self.jpeg_scan = jpeg_scan_start(self.jpeg)
        self.heic_mdat = box_range(self.heic, b"mdat")
        self.mp4_mdat = box_range(self.mp4, b"mdat")
        self.mov_mdat = box_range(self.mov, b"mdat")
        self.out = out
        self.rng = rng
        self.written = []

    def write(self, relative, data):
        path = os.path.join(self.out, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        self.written.append(relative)

    def photo(self, folder, stem, moment, kind, jpeg_extension=".JPG"):
        rng = self.rng
        if kind == "jpeg":
            data = bytearray(self.jpeg.replace(TEMPLATE_DATE.encode(), exif_text(moment)))
            vary_jpeg(data, rng, self.jpeg_scan)
            self.write("%s/%s%s" % (folder, stem, jpeg_extension), data)
        elif kind == "heic":
            data = bytearray(self.heic.replace(TEMPLATE_DATE.encode(), exif_text(moment)))
            vary_span(data, rng, *self.heic_mdat)
            self.write("%s/%s.HEIC" % (folder, stem), data)
        elif kind == "dng":
            data = bytearray(self.dng.replace(TEMPLATE_DATE.encode(), exif_text(moment)))
            vary_span(data, rng, len(data) // 2, len(data))
            self.write("%s/%s.DNG" % (folder, stem), data)

    def companions(self, folder, stem, moment, kind):
        """What an editor or the camera leaves beside a photo of kind."""
        if kind == "dng":
            self.write("%s/%s.DNG.xmp" % (folder, stem), XMP_SIDECAR % (stem.encode(), self.rng.randrange(100)))
            if self.rng.random() < 0.5:
                self.photo(folder, stem, moment, "jpeg")
        elif kind == "heic" and self.rng.random() < 0.2:
            self.write("%s/%s.AAE" % (folder, stem), AAE_EDITS % self.rng.randrange(100))

    def screenshot(self, moment):
        name = "Screenshots/Screenshot_%s.png" % moment.strftime("%Y%m%d-%H%M%S")
        if self.rng.random() < 0.5:
            data = bytearray(self.png_exif.replace(TEMPLATE_DATE.encode(), exif_text(moment)))
            fix_png_crc(data, b"eXIf")
        else:
            data = self.png
        self.write(name, png_with_comment(bytes(data), self.rng))

    def video(self, relative, moment, zone_hours, apple):
        """A video taken at the wall-clock moment in a zone zone_hours east."""
        utc = moment - datetime.timedelta(hours=zone_hours)
        if apple:
            text = moment.strftime("%Y-%m-%dT%H:%M:%S") + "%+03d00" % zone_hours
            data = bytearray(self.mov.replace(TEMPLATE_APPLE.encode(), text.encode()))
            mdat = self.mov_mdat
        else:
            data = bytearray(self.mp4)
            mdat = self.mp4_mdat
        set_movie_time(data, utc)
        vary_span(data, self.rng, *mdat)
        self.write(relative, data)


def pick_kind(rng, year):
    """The kind of the next item: HEIC replaces JPEG from 2018 on an iPhone."""
    roll = rng.random()
    for kind, share in KINDS:
        if roll < share:
            break
        roll -= share
    if kind == "heic" and year < 2018:
        kind = "jpeg"
    return kind


XMP_SIDECAR = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
               b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
               b'<rdf:Description xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Label="%s" xmp:Rating="%d"/>'
               b'</rdf:RDF></x:xmpmeta>\n<?xpacket end="w"?>\n')
AAE_EDITS = (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
             b'<key>adjustmentFormatVersion</key><integer>%d</integer></dict></plist>\n')


def make_mixed_corpus(out, count, seed, templates, companions=False):
    make_templates(templates)
    rng = random.Random(seed)
    roll = Roll(templates, out, rng)
    os.makedirs(out, exist_ok=True)
    number = rng.randint(1, 5000)
    while len(roll.written) < count:
        # One day's outing: a run of items some minutes apart.
        moment = datetime.datetime(rng.randint(2016, 2024), rng.randint(1, 12), rng.randint(1, 28),
                                   rng.randint(8, 20), rng.randint(0, 59), rng.randint(0, 59))
        zone = rng.choice([1, 2, -5, 9])
        folder = "DCIM/%03dAPPLE" % (100 + (moment.year - 2016) * 3 + moment.month // 5)
        android = rng.random() < 0.3
        for _ in range(rng.randint(3, 25)):
            if len(roll.written) >= count:
                break
            number = number % 9999 + 1
            moment += datetime.timedelta(seconds=rng.randint(5, 900))
            kind = pick_kind(rng, moment.year)
            stamp = moment.strftime("%Y%m%d_%H%M%S")
            if kind == "png":
                roll.screenshot(moment)
            elif kind in ("mp4", "mov"):
                if android or kind == "mp4":
                    roll.video("Camera/VID_%s.mp4" % stamp, moment, zone, apple=False)
                else:
                    roll.video("%s/IMG_%04d.MOV" % (folder, number), moment, zone, apple=True)
            elif android and kind != "dng":
                roll.photo("Camera", "PXL_%s%03d" % (stamp, rng.randrange(1000)), moment, "jpeg", ".jpg")
            else:
                stem = "IMG_%04d" % number
                roll.photo(folder, stem, moment, kind)
                if companions:
                    roll.companions(folder, stem, moment, kind)
                if kind == "heic" and rng.random() < 0.25:  # a Live Photo's video
                    roll.video("%s/%s.MOV" % (folder, stem), moment, zone, apple=True)
    with open(os.path.join(out, ".manifest"), "w") as f:
        f.write("\n".join(roll.written) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=500, help="files to write (default 500)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--templates", help="where the templates are made and kept (default OUTDIR-templates)")
    parser.add_argument("--companions", action="store_true", help="sidecars, RAW+JPEG pairs and Apple's edits too")
    parser.add_argument("out")
    args = parser.parse_args()
    make_mixed_corpus(args.out, args.count, args.seed, args.templates or args.out.rstrip("/") + "-templates",
                      args.companions)


if __name__ == "__main__":
    main()

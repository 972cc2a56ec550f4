#!/usr/bin/python3
"""Writes a benchmark corpus: a camera-import-like tree of JPEG photos.

Photos are dated over twenty years, some in bursts of several within one
second, in both EXIF byte orders, at typical camera sizes (a few hundred KiB
to a few MiB). A few files are not photos to file: JFIF without EXIF, EXIF
without a capture date, a zeroed date, other file types and dot-files.

Generation is sequential and seeded, so a smaller corpus is a prefix of a
larger one; .manifest (a dot-file, which the walker passes over) lists the written files in order, so that the runner
can hard-link prefixes of one corpus as smaller corpora. .dates lists the
photos to file with the date each is filed by ("path<TAB>YYYY:MM:DD
HH:MM:SS"), for the plain floor program that files them without reading
their EXIF.

Usage: make_corpus.py [--count N] [--seed S] [--mean-kib K] OUTDIR
"""

import argparse
import os
import random

import exif_jpeg

KIB = 1024
MIB = 1024 * KIB

CAMERAS = [  # make, model, byte order, card folder, file-name stem, extension
    ("Canon", "Canon EOS 80D", "<", "100CANON", "IMG_", ".JPG"),
    ("NIKON CORPORATION", "NIKON D7500", ">", "100NCD75", "DSC_", ".JPG"),
    ("FUJIFILM", "X-T3", "<", "100_FUJI", "DSCF", ".jpg"),
    ("OLYMPUS CORPORATION", "E-M10MarkIII", ">", "100OLYMP", "P", ".jpeg"),
    ("Apple", "iPhone 8", ">", "Camera Roll", "IMG_", ".JPEG"),
]


class EntropyPool:
    """Random scan data without 0xFF bytes, drawn from one pool at random
    offsets: fast, and every photo's bytes differ."""

    def __init__(self, rng, size=16 * MIB):
        self.data = rng.randbytes(size).replace(b"\xFF", b"\xFE")
        self.rng = rng

    def take(self, size):
        out = bytearray()
        while len(out) < size:
            start = self.rng.randrange(len(self.data))
            out += self.data[start:start + size - len(out)]
        return bytes(out)


def photo_size(rng, mean_kib):
    # Camera JPEGs vary around a typical size; clamp to 200 KiB (or half the
    # typical size, for corpora of small photos) .. 6 MiB.
    size = int(rng.lognormvariate(0, 0.45) * mean_kib * KIB * 0.9)
    return max(min(200 * KIB, mean_kib * KIB // 2), min(size, 6 * MIB))


def date_text(t):
    return "%04d:%02d:%02d %02d:%02d:%02d" % t


def random_moment(rng):
    return (rng.randint(2005, 2024), rng.randint(1, 12), rng.randint(1, 28),
            rng.randint(7, 21), rng.randint(0, 59), rng.randint(0, 59))


def later(moment, seconds):
    year, month, day, hour, minute, second = moment
    second += seconds
    minute += second // 60
    hour += minute // 60
    return (year, month, day, min(hour, 23), minute % 60, second % 60)


def make_corpus(out, count, seed, mean_kib):
    rng = random.Random(seed)
    pool = EntropyPool(rng)
    os.makedirs(out, exist_ok=True)
    manifest = []
    dated = []

    def write(relative, data):
        path = os.path.join(out, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        manifest.append(relative)

    def jpeg(first_segment):
        size = photo_size(rng, mean_kib)
        return exif_jpeg.jpeg(first_segment, pool.take(max(0, size - 400)))

    written = 0
    roll = 0
    while written < count:
        # One import: a camera, an event folder, a run of files.
        make, model, order, card, stem, ext = rng.choice(CAMERAS)
        moment = random_moment(rng)
        event = "%04d/%04d-%02d-%02d Event %d/DCIM/%s" % (
            moment[0], moment[0], moment[1], moment[2], roll, card)
        if rng.random() < 0.3:
            event += "/%03d" % rng.randint(1, 999)  # a deeper card layout
        roll += 1
        number = rng.randint(1, 9000)
        for _ in range(rng.randint(5, 40)):
            if written >= count:
                break
            name = "%s/%s%04d" % (event, stem, number)
            kind = rng.random()
            burst = 1
            if kind < 0.02:
                write(name + ".MOV.txt", b"not a photo\n" * rng.randint(1, 500))
            elif kind < 0.03:
                write(name + ".png", b"\x89PNG\r\n\x1a\n" + pool.take(rng.randint(10, 200) * KIB))
            elif kind < 0.05:  # JFIF first: no date to be found
                write(name + ext, jpeg(exif_jpeg.jfif_app0()))
            elif kind < 0.06:  # EXIF without DateTimeOriginal
                write(name + ext, jpeg(exif_jpeg.exif_app1(
                    date_text(moment), order, make, model, with_capture_date=False)))
            elif kind < 0.065:  # a camera whose clock was never set
                write(name + ext, jpeg(exif_jpeg.exif_app1("0000:00:00 00:00:00", order, make, model)))
            else:
                burst = rng.randint(2, 6) if rng.random() < 0.12 else 1
                for i in range(min(burst, count - written)):
                    relative = "%s/%s%04d%s" % (event, stem, number + i, ext)
                    write(relative, jpeg(exif_jpeg.exif_app1(date_text(moment), order, make, model)))
                    dated.append("%s\t%s" % (relative, date_text(moment)))
                burst = min(burst, count - written)
                moment = later(moment, rng.randint(1, 3))
            number += burst
            written += burst
        if rng.random() < 0.2:
            write(event + "/.DS_Store", b"\0\0\0\1Bud1" + b"\0" * 4000)

    with open(os.path.join(out, ".manifest"), "w") as f:
        f.write("\n".join(manifest) + "\n")
    with open(os.path.join(out, ".dates"), "w") as f:
        f.write("".join(line + "\n" for line in dated))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=3000, help="files to write (default 3000)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--mean-kib", type=int, default=1400, help="typical photo size in KiB")
    parser.add_argument("out")
    args = parser.parse_args()
    make_corpus(args.out, args.count, args.seed, args.mean_kib)


if __name__ == "__main__":
    main()

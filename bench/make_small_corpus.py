#!/usr/bin/python3
"""Writes a corpus of many small photos, seeded: COUNT photos of about KIB
KiB each (three quarters to five quarters of it), taken over DAYS
consecutive days from 2013-01-01, the same number each day, two a second
and an hour apart (00:00:00 twice, 01:00:00 twice, ..., then 00:01:00),
so that the
archive gets DAYS day folders holding bursts numbered -00 and -01. They
lie as a card holds them: DCIM/100MEDIA/IMG_0001.JPG, a new folder every
1000 photos. .dates lists each photo with its date, as make_corpus.py's.

Usage: make_small_corpus.py [--count N] [--kib K] [--days D] [--seed S] OUTDIR
"""

import argparse
import datetime
import os
import random

import exif_jpeg

PER_FOLDER = 1000
FIRST_DAY = datetime.date(2013, 1, 1)


def make_small_corpus(out, count, kib, days, seed=1):
    rng = random.Random(seed)
    pool = rng.randbytes(1 << 20).replace(b"\xFF", b"\xFE")
    per_day = -(-count // days)  # ceiling: no day gets more than this
    dated = []
    for i in range(count):
        day, within = divmod(i, per_day)
        pair = within // 2  # an hour apart; past 24 pairs a day, a minute later
        date = FIRST_DAY + datetime.timedelta(days=day)
        date19 = "%04d:%02d:%02d %02d:%02d:00" % (date.year, date.month, date.day, pair % 24, pair // 24 % 60)
        size = rng.randint(kib * 768, kib * 1280)
        start = rng.randrange(len(pool) - size)
        folder = "DCIM/%03dMEDIA" % (100 + i // PER_FOLDER)
        relative = "%s/IMG_%04d.JPG" % (folder, i % PER_FOLDER + 1)
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        with open(os.path.join(out, relative), "wb") as f:
            f.write(exif_jpeg.photo(date19, pool[start:start + max(0, size - 400)]))
        dated.append("%s\t%s\n" % (relative, date19))
    with open(os.path.join(out, ".dates"), "w") as f:
        f.write("".join(dated))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--kib", type=int, default=35)
    parser.add_argument("--days", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("out")
    args = parser.parse_args()
    make_small_corpus(args.out, args.count, args.kib, args.days, args.seed)


if __name__ == "__main__":
    main()

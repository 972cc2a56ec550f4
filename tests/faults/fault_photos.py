"""Photo sets for the fault tests: big photos of random sizes, a few of
them taken in the same second, written once and filed many times.
"""
import hashlib
import os

import exif_jpeg
import photos

MIB = 1024 * 1024
# Every few photos share their second with the one before, so that numbers
# within a second (-00, -01, ...) are given across kills.
SHARED_SECOND_EVERY = 3


class Photo:
    def __init__(self, path, date19, digest):
        self.path = path
        self.date19 = date19
        self.digest = digest


def digest_of(path):
    hasher = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(MIB), b""):
            hasher.update(block)
    return hasher.hexdigest()


def write_photo_set(folder, rng, count, min_size, max_size):
    """COUNT photos of MIN_SIZE to MAX_SIZE bytes below FOLDER, over two days;
    the list of Photo."""
    made = []
    second = 0
    for i in range(count):
        if i % SHARED_SECOND_EVERY != 1:
            second += 1
        day = 1 + i % 2
        date19 = "2016:03:%02d 10:%02d:%02d" % (day, second // 60, second % 60)
        size = rng.randint(min_size, max_size)
        data = exif_jpeg.photo(date19, rng.randbytes(size))
        path = os.path.join(folder, "roll%d" % (i % 2), "IMG_%04d.JPG" % i)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        made.append(Photo(path, date19, hashlib.sha256(data).hexdigest()))
    return made


def archive_name(date19, number):
    return photos.archive_name(date19, number)

"""Photos for the end-to-end tests, and the archive they must give.

Photos come from bench/exif_jpeg.py (a real EXIF record with
DateTimeOriginal). expected_archive() is the test's own account of the
archive layout: photo/YYYY/MM/DD/YYYYMMDD-HHMMSS-NN.jpg, NN counting the
different photos of one second in the order they were filed, a photo the
archive already holds not copied again.
"""
import os
from pathlib import Path

import exif_jpeg

MIB = 1024 * 1024
# Scan data without 0xFF bytes (it would read as a marker), shared by every
# big photo: their EXIF dates and tags make them differ.
_SCAN = os.urandom(6 * MIB).replace(b"\xFF", b"\xFE")


def photo_bytes(date19, size=4096, tag=b""):
    """A photo taken at date19 ("YYYY:MM:DD HH:MM:SS") of about SIZE bytes;
    TAG tells apart photos of the same date."""
    scan = tag + _SCAN[:max(0, size - 600 - len(tag))]
    return exif_jpeg.photo(date19, scan)


def write_photo(path, date19, size=4096, tag=b""):
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    data = photo_bytes(date19, size, tag or path.name.encode())
    path.write_bytes(data)
    return data


def dated(second):
    """A distinct date for each number: one photo per second of one day."""
    return "2019:08:17 %02d:%02d:%02d" % (second // 3600 % 24, second // 60 % 60, second % 60)


def archive_name(date19, number):
    year, month, day = date19[0:4], date19[5:7], date19[8:10]
    stamp = date19[0:4] + date19[5:7] + date19[8:10] + "-" + date19[11:13] + date19[14:16] + date19[17:19]
    return f"{year}/{month}/{day}/{stamp}-{number:02d}.jpg"


def expected_archive(filed):
    """{path below photo/: bytes} for photos filed in the order of FILED, a
    list of (date19, bytes)."""
    archive = {}
    for date19, data in filed:
        number = 0
        while True:
            name = archive_name(date19, number)
            if name not in archive:
                archive[name] = data
                break
            if archive[name] == data:
                break
            number += 1
    return archive


def archive_files(root):
    """{path below ROOT, with '/': bytes} for every file below ROOT."""
    root = Path(root)
    return {p.relative_to(root).as_posix(): p.read_bytes()
            for p in sorted(root.rglob("*")) if p.is_file()}

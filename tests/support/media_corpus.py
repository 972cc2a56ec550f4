"""A corpus of photos and videos of every kind, shared by zorvane-file's tests
(tests/cli) and the cross-check of --window-rules against the window
(tests/e2e): real files that tests/media's build makes with the tools people
use, under the names people find on them, and photos from bench/exif_jpeg.py.
"""
from pathlib import Path

import exif_jpeg

PHOTO_A = exif_jpeg.photo("2013:07:05 09:08:07", b"first photo of the second" * 100)
PHOTO_B = exif_jpeg.photo("2013:07:05 09:08:07", b"second photo of the same second" * 100)
PHOTO_LEAP = exif_jpeg.photo("2020:02:29 23:59:59", b"big-endian" * 100, order=">")


def make_media_corpus(src, fixtures):
    """A phone's and a camera's files of every kind in the folder SRC, from
    FIXTURES (tests/media's fixtures folder in the build)."""
    src, fixtures = Path(src), Path(fixtures)

    def write(name, data):
        (src / name).parent.mkdir(parents=True, exist_ok=True)
        (src / name).write_bytes(data)

    def put(name, fixture):
        write(name, (fixtures / fixture).read_bytes())
    put("jfif-first.jpg", "photo.jpg")  # JFIF's APP0 before the EXIF segment
    put("digitized.jpg", "digitized.jpg")  # DateTimeDigitized only
    put("phone.heic", "photo.heic")
    put("phone.MOV", "live.mov")  # the HEIC's Live Photo video: the same second
    put("saved.png", "photo.png")
    put("scan.TIF", "photo-ii.tif")
    put("trip.mov", "clip-apple.mov")
    put("IMG_20200827_231612.jpg", "plain.jpg")  # no date inside; one in its name
    put("IMG-20191006-WA0002.jpg", "plain.jpg")  # a date without a time in its name
    write("IMG_A.Jpg", PHOTO_A)
    write("IMG_B.jpe", PHOTO_B)
    write("IMG_C.JPG", PHOTO_LEAP)
    write("same-second.jpg", exif_jpeg.photo("2021:03:04 05:06:07", b"another" * 50))
    write("notes.txt", b"not a photo")

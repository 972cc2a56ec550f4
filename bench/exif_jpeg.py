"""Bytes of JPEG photos with a well-formed EXIF record.

The APP1 segment comes first, with correct lengths, types and counts, in
either byte order, so that ExifTool reads the same DateTimeOriginal that the
engine's narrow reader does. Shared by the benchmark corpus and the
command-line tests.
"""

import struct

TYPE_ASCII, TYPE_SHORT, TYPE_LONG, TYPE_RATIONAL = 2, 3, 4, 5


def tiff_ifd(order, entries, ifd_offset, link=0):
    """One IFD at ifd_offset: entries are (tag, type, value bytes, count).
    Values longer than four bytes follow the directory, so everything lies
    behind the directory that points at it (the reader never goes back)."""
    entries = sorted(entries, key=lambda e: e[0])
    data_offset = ifd_offset + 2 + 12 * len(entries) + 4
    directory = struct.pack(order + "H", len(entries))
    data = b""
    for tag, typ, value, count in entries:
        if len(value) <= 4:
            field = value.ljust(4, b"\0")
        else:
            field = struct.pack(order + "I", data_offset + len(data))
            data += value
            if len(data) % 2:
                data += b"\0"
        directory += struct.pack(order + "HHI", tag, typ, count) + field
    directory += struct.pack(order + "I", link)
    return directory + data


def ascii_entry(tag, text):
    value = text.encode("latin-1") + b"\0"
    return (tag, TYPE_ASCII, value, len(value))


def exif_app1(date19, order="<", make="Canon", model="Canon EOS 80D", with_capture_date=True):
    """The APP1 segment: TIFF header, IFD0 (camera, pointer to the Exif IFD),
    then the Exif IFD with exposure data, CreateDate and DateTimeOriginal."""
    def pack(fmt, *values):
        return struct.pack(order + fmt, *values)

    def ifd0(exif_offset):
        return tiff_ifd(order, [
            ascii_entry(0x010F, make),
            ascii_entry(0x0110, model),
            (0x0112, TYPE_SHORT, pack("H", 1), 1),  # Orientation
            ascii_entry(0x0132, date19),  # ModifyDate
            (0x8769, TYPE_LONG, pack("I", exif_offset), 1),
        ], 8)

    exif_offset = 8 + len(ifd0(0))
    exif_entries = [
        (0x829A, TYPE_RATIONAL, pack("II", 1, 125), 1),  # ExposureTime
        (0x829D, TYPE_RATIONAL, pack("II", 56, 10), 1),  # FNumber
        (0x8827, TYPE_SHORT, pack("H", 400), 1),  # ISO
        ascii_entry(0x9004, date19),  # CreateDate
    ]
    if with_capture_date:
        exif_entries.append(ascii_entry(0x9003, date19))
    tiff = ((b"MM" if order == ">" else b"II") + pack("HI", 42, 8) + ifd0(exif_offset)
            + tiff_ifd(order, exif_entries, exif_offset))
    body = b"Exif\0\0" + tiff
    return b"\xFF\xE1" + struct.pack(">H", len(body) + 2) + body


def jfif_app0():
    body = b"JFIF\0" + bytes([1, 1, 0, 0, 1, 0, 1, 0, 0])
    return b"\xFF\xE0" + struct.pack(">H", len(body) + 2) + body


def image_header(width=6000, height=4000):
    """Quantisation table, baseline frame header and scan header: enough of a
    JPEG for tools to see an image; the scan data that follows is the caller's."""
    dqt = b"\xFF\xDB" + struct.pack(">HB", 67, 0) + bytes(range(1, 65))
    sof = b"\xFF\xC0" + struct.pack(">HBHHB", 17, 8, height, width, 3)
    sof += bytes([1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0])
    sos = b"\xFF\xDA" + struct.pack(">HB", 12, 3) + bytes([1, 0, 2, 0x11, 3, 0x11, 0, 63, 0])
    return dqt + sof + sos


def jpeg(first_segment, scan_data):
    """A whole file: start of image, the first segment, the image, end of image.
    scan_data must hold no 0xFF byte (it would read as a marker)."""
    return b"\xFF\xD8" + first_segment + image_header() + scan_data + b"\xFF\xD9"


def photo(date19, scan_data=b"", order="<"):
    """A photo dated date19 (19 characters, as EXIF writes them)."""
    return jpeg(exif_app1(date19, order), scan_data.replace(b"\xFF", b"\xFE"))

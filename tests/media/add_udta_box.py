#!/usr/bin/env python3
"""Adds one box to moov/udta of an MP4 whose moov stands last (as ffmpeg
writes it without +faststart), so no chunk offset moves: for the boxes of
cameras no tool here writes, built from their makers' published layout.

Usage: add_udta_box.py FILE TYPE PAYLOAD_TEXT
"""
import struct
import sys


def boxes(data, start, end):
    while start + 8 <= end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        if size < 8 or start + size > end:
            raise SystemExit("add_udta_box: box %r at %d runs past its parent" % (kind, start))
        yield start, size, kind
        start += size


def main(path, kind, payload):
    data = bytearray(open(path, "rb").read())
    moov = [b for b in boxes(data, 0, len(data)) if b[2] == b"moov"]
    if not moov or moov[0][0] + moov[0][1] != len(data):
        raise SystemExit("add_udta_box: %s has no moov at its end" % path)
    moov_start, moov_size, _ = moov[0]
    box = struct.pack(">I4s", 8 + len(payload), kind.encode()) + payload
    udta = [b for b in boxes(data, moov_start + 8, moov_start + moov_size) if b[2] == b"udta"]
    if udta:
        udta_start, udta_size, _ = udta[0]
        data[udta_start + udta_size:udta_start + udta_size] = box
        struct.pack_into(">I", data, udta_start, udta_size + len(box))
    else:
        box = struct.pack(">I4s", 8 + len(box), b"udta") + box
        data[len(data):] = box
    struct.pack_into(">I", data, moov_start, moov_size + len(box))
    open(path, "wb").write(bytes(data))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3].encode())

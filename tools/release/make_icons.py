#!/usr/bin/python3
"""Draws the program's icons and writes them as BMP-based .ico files.

res/Zorvane.ico     the application: a photo (sky, sun, hills) with a
                    calendar tab, 48/32/16 px at 4, 8 and 24 bits
res/ZorvaneDoc.ico  a document page holding a small photo, 32/16 px at 4 bits

Each picture is drawn once as a function of the pixel centre in unit
coordinates and sampled for every size, so all sizes show the same thing.
Usage: tools/release/make_icons.py [OUTPUT_DIR]   (default: the project's res/)
"""
import os
import struct
import sys

# The 16 colours of the standard 4-bit palette.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette256():
    """A 6x6x6 colour cube, then a grey ramp to fill 256 entries."""
    levels = [0, 51, 102, 153, 204, 255]
    pal = [(r, g, b) for r in levels for g in levels for b in levels]
    for i in range(256 - len(pal)):
        v = 8 + i * 6
        pal.append((v, v, v))
    return pal


PAL256 = palette256()

SKY = (40, 120, 250)
SUN = (255, 220, 40)
HILL = (40, 160, 60)
HILL_FAR = (20, 110, 50)
FRAME = (250, 250, 250)
EDGE = (60, 60, 60)
TAB = (220, 30, 30)
PAGE = (255, 255, 255)
FOLD = (190, 190, 190)


def in_rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def photo(x, y, x0, y0, x1, y1, edge):
    """A framed landscape inside the box; None outside it."""
    if not in_rect(x, y, x0, y0, x1, y1):
        return None
    if x - x0 < edge or x1 - x < edge or y - y0 < edge or y1 - y < edge:
        return EDGE
    border = (x1 - x0) * 0.08
    if not in_rect(x, y, x0 + border, y0 + border, x1 - border, y1 - border):
        return FRAME
    u = (x - x0) / (x1 - x0)
    v = (y - y0) / (y1 - y0)
    if (u - 0.7) ** 2 + (v - 0.3) ** 2 < 0.02:
        return SUN
    if v > 0.62 + 0.12 * ((u - 0.3) ** 2) * 4:
        return HILL
    if v > 0.55 + 0.5 * abs(u - 0.45):
        return HILL_FAR
    return SKY


def app_icon(x, y, edge):
    tab = in_rect(x, y, 0.58, 0.02, 0.98, 0.34)
    if tab:
        if x - 0.58 < edge or 0.98 - x < edge or y - 0.02 < edge or 0.34 - y < edge:
            return EDGE
        return TAB if y < 0.14 else PAGE
    return photo(x, y, 0.02, 0.18, 0.90, 0.96, edge)


def doc_icon(x, y, edge):
    x0, y0, x1, y1, fold = 0.14, 0.02, 0.86, 0.98, 0.24
    if not in_rect(x, y, x0, y0, x1, y1):
        return None
    if x > x1 - fold and y < y0 + fold:
        # The folded corner: cut off above the diagonal.
        if (x - (x1 - fold)) > (y - y0):
            return None
        return FOLD
    if x - x0 < edge or x1 - x < edge or y1 - y < edge or (y - y0 < edge and x < x1 - fold):
        return EDGE
    return photo(x, y, 0.26, 0.42, 0.74, 0.86, edge) or PAGE


def nearest(pal, rgb):
    return min(range(len(pal)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(pal[i], rgb)))


def render(draw, size):
    """Rows top-down of RGB tuples, None for transparent."""
    edge = 1.0 / size
    return [[draw((c + 0.5) / size, (r + 0.5) / size, edge) for c in range(size)]
            for r in range(size)]


def row_bytes(bits):
    return ((bits + 31) // 32) * 4


def dib(pixels, bpp):
    """BITMAPINFOHEADER, palette, colour bits and AND mask, rows bottom-up."""
    size = len(pixels)
    pal = {4: VGA16, 8: PAL256}.get(bpp)
    xor_stride = row_bytes(size * bpp)
    and_stride = row_bytes(size)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for c, rgb in enumerate(row):
            if rgb is None:
                bits[c // 8] |= 0x80 >> (c % 8)
                rgb = (0, 0, 0)
            if bpp == 24:
                line[c * 3:c * 3 + 3] = bytes((rgb[2], rgb[1], rgb[0]))
            elif bpp == 8:
                line[c] = nearest(pal, rgb)
            else:
                line[c // 2] |= nearest(pal, rgb) << (4 if c % 2 == 0 else 0)
        xor += line
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in pal) if pal else b''
    return header + palette + bytes(xor) + bytes(mask)


def ico(images):
    """images: (size, bpp, dib bytes) in directory order."""
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bpp, data in images:
        colours = 16 if bpp == 4 else 0
        out += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bpp,
                           len(data), offset)
        offset += len(data)
    return out + b''.join(data for _, _, data in images)


def make(draw, sizes, depths):
    images = []
    for size in sizes:
        pixels = render(draw, size)
        for bpp in depths:
            images.append((size, bpp, dib(pixels, bpp)))
    return ico(images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'res')
    with open(os.path.join(out_dir, 'Zorvane.ico'), 'wb') as f:
        f.write(make(app_icon, (48, 32, 16), (4, 8, 24)))
    with open(os.path.join(out_dir, 'ZorvaneDoc.ico'), 'wb') as f:
        f.write(make(doc_icon, (32, 16), (4,)))


if __name__ == '__main__':
    main()

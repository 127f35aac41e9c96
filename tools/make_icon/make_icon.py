#!/usr/bin/env python3
"""Draws the program's icon: a white box with a purple arched opening and two
coloured tiles above it.

- 32 x 32 pixels in 16 colours with a transparent background, the icon the
  About box shows, drawn pixel by pixel; 16 x 16 is that picture halved.
- pixmora.svg, the same drawing as shapes, for the desktop's scalable icons;
  48, 64, 128 and 256 pixels are rendered from it (with rsvg-convert, from
  Debian's librsvg2-bin), so that large icons have smooth edges instead of
  blocks.

Writes src/about/icon/pixmora-<size>.png and pixmora.svg. Run it again after
changing the drawing; the files are kept in the repository so that a build
needs neither Python nor a renderer.
"""

import os
import struct
import subprocess
import sys
import zlib

PALETTE = [
    (0, 0, 0),        # 0 transparent
    (0, 0, 0),        # 1 outline
    (128, 128, 128),  # 2 shadow grey
    (200, 200, 200),  # 3 light grey
    (255, 255, 255),  # 4 white
    (120, 40, 160),   # 5 purple
    (176, 112, 216),  # 6 light purple
    (60, 16, 88),     # 7 dark purple
    (224, 64, 48),    # 8 red tile
    (144, 32, 24),    # 9 red tile shade
    (48, 120, 224),   # 10 blue tile
    (24, 56, 128),    # 11 blue tile shade
    (248, 208, 64),   # 12 yellow highlight
    (56, 168, 72),    # 13 green
    (24, 88, 40),     # 14 dark green
    (96, 200, 232),   # 15 cyan
]

SIZE = 32


def draw():
    px = [[0] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # Two tiles, each with a light top-left edge and a dark bottom-right edge.
    for x0, face, shade in ((5, 8, 9), (17, 10, 11)):
        rect(x0, 2, x0 + 9, 11, shade)
        rect(x0, 2, x0 + 8, 10, face)
        rect(x0, 2, x0 + 8, 2, 12 if face == 8 else 15)
        rect(x0, 2, x0, 10, 12 if face == 8 else 15)

    # The box: black outline, white front, grey shading on its right and bottom.
    rect(3, 14, 28, 30, 1)
    rect(4, 15, 27, 29, 4)
    rect(26, 16, 27, 29, 3)
    rect(4, 28, 27, 29, 3)
    rect(4, 15, 27, 15, 4)

    # The arched opening: straight sides, a round top, open to the bottom edge.
    cx, top_y, radius = 15.5, 23.0, 6.0
    for y in range(17, 30):
        for x in range(10, 22):
            inside = y >= top_y or (x - cx) ** 2 + (y - top_y) ** 2 <= radius ** 2
            if inside:
                px[y][x] = 5
    # Its rim: dark where it meets the white, a lit inner edge on the left.
    for y in range(17, 30):
        for x in range(10, 22):
            if px[y][x] != 5:
                continue
            neighbours = [px[y + dy][x + dx] for dx, dy in ((-1, 0), (1, 0), (0, -1))]
            if any(n != 5 and n != 6 and n != 7 for n in neighbours):
                px[y][x] = 7
            elif px[y][x - 1] == 7:
                px[y][x] = 6
    return px


def hex_colour(index):
    return "#%02x%02x%02x" % PALETTE[index]


def svg():
    """The pixel drawing above as shapes on a 32-unit grid."""
    c = hex_colour
    shapes = []
    for x0, face, shade, light in ((5, 8, 9, 12), (17, 10, 11, 15)):
        shapes += ['<rect x="%d" y="2" width="10" height="10" fill="%s"/>' % (x0, c(shade)),
                   '<rect x="%d" y="2" width="9" height="9" fill="%s"/>' % (x0, c(face)),
                   '<rect x="%d" y="2" width="9" height="1" fill="%s"/>' % (x0, c(light)),
                   '<rect x="%d" y="2" width="1" height="9" fill="%s"/>' % (x0, c(light))]
    shapes += ['<rect x="3" y="14" width="26" height="17" fill="%s"/>' % c(1),
               '<rect x="4" y="15" width="24" height="15" fill="%s"/>' % c(4),
               '<rect x="26" y="16" width="2" height="14" fill="%s"/>' % c(3),
               '<rect x="4" y="28" width="24" height="2" fill="%s"/>' % c(3)]
    inner = "M11 30V23.5A5 5 0 0 1 21 23.5V30Z"
    shapes += ['<path d="M10 30V23.5A6 6 0 0 1 22 23.5V30Z" fill="%s"/>' % c(7),
               '<path d="%s" fill="%s"/>' % (inner, c(5)),
               '<clipPath id="opening"><path d="%s"/></clipPath>' % inner,
               '<rect x="11" y="17" width="1" height="13" fill="%s" clip-path="url(#opening)"/>' % c(6)]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            + "".join("  %s\n" % shape for shape in shapes) + "</svg>\n")


def scale(px, size):
    return [[px[y * SIZE // size][x * SIZE // size] for x in range(size)] for y in range(size)]


def png(px):
    height, width = len(px), len(px[0])
    raw = bytearray()
    for row in px:
        raw.append(0)
        for x in range(0, width, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < width else 0
            raw.append(hi << 4 | lo)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
            + chunk(b"PLTE", bytes(c for rgb in PALETTE for c in rgb))
            + chunk(b"tRNS", b"\x00")  # colour 0 transparent, the rest opaque
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "about", "icon")
    os.makedirs(out, exist_ok=True)
    picture = draw()
    for size in (16, 32):
        with open(os.path.join(out, "pixmora-%d.png" % size), "wb") as f:
            f.write(png(scale(picture, size)))
    scalable = os.path.join(out, "pixmora.svg")
    with open(scalable, "w") as f:
        f.write(svg())
    for size in (48, 64, 128, 256):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(out, "pixmora-%d.png" % size), scalable], check=True)

if __name__ == "__main__":
    main()

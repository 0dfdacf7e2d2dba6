#!/usr/bin/env python3
"""Writes the program's icon, a 16x16 bitmap glyph (a Q over the edit
grid), as quorvin.svg (one rectangle per run of ink) and as the 48x48
quorvin.png (three device pixels a pixel, made PNG by ImageMagick).  Run it after changing GLYPH."""
import subprocess
import sys

GLYPH = """
................
.....######.....
...###....###...
..##........##..
..##........##..
.##..........##.
.##..........##.
.##..........##.
.##..........##.
.##.....##...##.
..##.....##.##..
..##......###...
...###....####..
.....#######.##.
.............###
................
"""

rows = [r for r in GLYPH.strip("\n").split("\n")]
size = len(rows)
assert all(len(r) == size for r in rows), "the glyph is square"

def svg():
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 {size} {size}"'
        ' shape-rendering="crispEdges">',
        f'  <rect width="{size}" height="{size}" rx="1" fill="#f4f1e8"/>',
    ]
    # The pixel grid an editor shows, in light lines.
    for i in range(1, size):
        out.append(f'  <path d="M{i} 0V{size}M0 {i}H{size}" stroke="#d8d2c0" stroke-width="0.05"/>')
    for y, row in enumerate(rows):
        x = 0
        while x < size:
            if row[x] == "#":
                start = x
                while x < size and row[x] == "#":
                    x += 1
                out.append(f'  <rect x="{start}" y="{y}" width="{x - start}" height="1" fill="#1d2a44"/>')
            else:
                x += 1
    out.append("</svg>")
    return "\n".join(out) + "\n"

def ppm(scale):
    """The glyph at `scale` device pixels per pixel, on the icon's background."""
    paper, ink = (0xF4, 0xF1, 0xE8), (0x1D, 0x2A, 0x44)
    side = size * scale
    data = bytearray()
    for y in range(side):
        for x in range(side):
            data.extend(ink if rows[y // scale][x // scale] == "#" else paper)
    return b"P6 %d %d 255\n" % (side, side) + bytes(data)

with open("quorvin.svg", "w") as f:
    f.write(svg())
# ImageMagick only converts the pixels it is given, so no SVG renderer is needed.
subprocess.run(["convert", "ppm:-", "-strip", "png:quorvin.png"], input=ppm(3), check=True)
print("wrote quorvin.svg and quorvin.png", file=sys.stderr)

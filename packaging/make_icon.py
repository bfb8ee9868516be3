#!/usr/bin/env python3
"""Draws the program's icon, a tank on a rounded square, and writes it as a PNG (standard
library only). Usage: make_icon.py OUT.png [SIZE]. packaging/tank-battle.png is its output at
256 pixels; run it again only to change the picture."""
import struct
import sys
import zlib


def inside_rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


# Shapes in a unit square (y down), drawn in order; the last that covers a point gives its colour.
SKY = (46, 74, 98)
GROUND = (86, 72, 50)
TRACK = (38, 38, 36)
WHEEL = (120, 120, 112)
HULL = (92, 112, 60)
TURRET = (112, 134, 72)
HIGHLIGHT = (150, 170, 100)


def colour(x, y):
    if not inside_rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.18):
        return None
    c = SKY if y < 0.70 else GROUND
    if 0.44 <= y <= 0.50 and 0.50 <= x <= 0.93:
        c = HIGHLIGHT  # the barrel
    if inside_rounded_rect(x, y, 0.30, 0.34, 0.62, 0.56, 0.08):
        c = TURRET
    if 0.54 <= y <= 0.64 and 0.14 - (y - 0.54) * 0.6 <= x <= 0.86 + (y - 0.54) * 0.6:
        c = HULL
    if inside_rounded_rect(x, y, 0.10, 0.63, 0.90, 0.80, 0.085):
        c = TRACK
        for i in range(5):
            if inside_circle(x, y, 0.20 + i * 0.15, 0.715, 0.055):
                c = WHEEL
    return c


def render(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter type 0
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = samples * samples
            row += bytes([r // a, g // a, b // a, 255 * a // n] if a else [0, 0, 0, 0])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 256
    with open(sys.argv[1], "wb") as f:
        f.write(png(size, render(size)))

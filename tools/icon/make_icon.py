#!/usr/bin/env python3
"""Draws the game's desktop icon: a ball in a walled arena, its path bouncing off a wall, and a
target already painted. Writes a 256x256 RGBA PNG (standard library only, anti-aliased by 4x4
supersampling).

    python3 tools/icon/make_icon.py packaging/ricochet-paint.png
"""
import math
import struct
import sys
import zlib

SIZE = 256
SS = 4  # samples per pixel along each axis

BACKDROP = (38, 50, 92)
FLOOR = (236, 240, 246)
WALL = (86, 104, 160)
PATH = (255, 92, 160)
OUTLINE = (40, 28, 52)
BALL = (255, 92, 160)
BALL_LIGHT = (255, 196, 222)
TARGET = (255, 200, 40)
PAINTED = (255, 92, 160)


def rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


PATH_POINTS = [(128, 204), (206, 120), (96, 44)]


def colour_at(x, y):
    if not rounded_rect(x, y, 8, 8, 248, 248, 44):
        return None
    c = BACKDROP
    if rounded_rect(x, y, 30, 30, 226, 226, 26):
        c = WALL
    if rounded_rect(x, y, 42, 42, 214, 214, 18):
        c = FLOOR
    # targets: one untouched, one painted
    for (tx, ty, col) in ((86, 104, TARGET), (168, 76, PAINTED)):
        if abs(x - tx) <= 18 and abs(y - ty) <= 18:
            c = col
    # the path, dashed, with its dark outline
    d = min(seg_dist(x, y, *PATH_POINTS[i], *PATH_POINTS[i + 1]) for i in range(len(PATH_POINTS) - 1))
    if d <= 9:
        along = 0.0
        best = None
        for i in range(len(PATH_POINTS) - 1):
            (ax, ay), (bx, by) = PATH_POINTS[i], PATH_POINTS[i + 1]
            if seg_dist(x, y, ax, ay, bx, by) <= 9.0001:
                L = math.hypot(bx - ax, by - ay)
                t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / (L * L)
                best = along + max(0, min(1, t)) * L
                break
            along += math.hypot(bx - ax, by - ay)
        if best is not None and (best % 28) < 18:
            c = OUTLINE if d > 6 else PATH
    # the ball at the start of the path
    bx, by, br = 128, 204, 22
    dd = math.hypot(x - bx, y - by)
    if dd <= br + 3:
        c = OUTLINE
    if dd <= br:
        lx, ly = x - (bx - 8), y - (by - 8)
        shine = max(0.0, 1 - math.hypot(lx, ly) / 14)
        c = tuple(int(BALL[k] + (BALL_LIGHT[k] - BALL[k]) * shine) for k in range(3))
    return c


def main(out):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = acc[3]
            if n:
                row += bytes([acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SS * SS)])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "packaging/ricochet-paint.png")

#!/usr/bin/env python3
"""Draws the screens' pictures into assets/sprites: the tutorial's pointer hand (released and
pressed), the settings gear and the music, sound and vibration icons (on and off).

Shapes are signed distance fields, sampled 4 times a pixel; the files are plain RGBA PNGs written
with zlib, so nothing beyond the standard library is needed. Run it from anywhere:
    tools/make_sprites.py [OUTPUT_DIR]
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- distance fields (pixels, y down)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def d(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r

    return d


def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    return d


def polygon(points):
    """Convex polygon, points clockwise on screen (y down)."""
    edges = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        nx, ny = by - ay, ax - bx
        n = math.hypot(nx, ny)
        edges.append((ax, ay, nx / n, ny / n))

    def d(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)

    return d


def arc(cx, cy, r, half_angle, thickness):
    """A ring piece opening to the right (+x), ends rounded."""

    def d(x, y):
        a = math.atan2(y - cy, x - cx)
        if abs(a) <= half_angle:
            return abs(math.hypot(x - cx, y - cy) - r) - thickness / 2
        ex = cx + r * math.cos(math.copysign(half_angle, a))
        ey = cy + r * math.sin(math.copysign(half_angle, a))
        return math.hypot(x - ex, y - ey) - thickness / 2

    return d


def union(*fields):
    return lambda x, y: min(f(x, y) for f in fields)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


# ---------------------------------------------------------------- painting


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def paint(self, field, color, grow=0.0):
        """Paints the shape (grown by `grow` pixels) over what is there, antialiased."""
        n = self.size
        r, g, b, a = color
        offsets = (0.25, 0.75)
        for y in range(n):
            for x in range(n):
                # Cheap reject: the centre is far outside.
                if field(x + 0.5, y + 0.5) - grow > 1.5:
                    continue
                cover = 0
                for oy in offsets:
                    for ox in offsets:
                        if field(x + ox, y + oy) - grow <= 0:
                            cover += 1
                if cover == 0:
                    continue
                alpha = a * cover / 4
                p = self.px[y * n + x]
                out_a = alpha + p[3] * (1 - alpha)
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * alpha + p[i] * p[3] * (1 - alpha)) / out_a if out_a > 0 else 0
                p[3] = out_a

    def erase(self, field, grow=0.0):
        n = self.size
        for y in range(n):
            for x in range(n):
                if field(x + 0.5, y + 0.5) - grow <= 0:
                    self.px[y * n + x][3] = 0.0

    def write(self, path):
        n = self.size
        rows = bytearray()
        for y in range(n):
            rows.append(0)
            for x in range(n):
                p = self.px[y * n + x]
                rows.extend(int(round(max(0.0, min(1.0, c)) * 255)) for c in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def rgb(r, g, b, a=255):
    return (r / 255, g / 255, b / 255, a / 255)


WHITE = rgb(255, 255, 255)

# ---------------------------------------------------------------- the hand


def hand(pressed):
    """Pointing up; the fingertip sits at (0.36, 0.06) of the picture (the scene's pivot)."""
    c = Canvas(256)
    skin, shade, line = rgb(255, 218, 178), rgb(240, 186, 140), rgb(92, 56, 40)
    sleeve, sleeve_line = rgb(66, 133, 244), rgb(28, 70, 150)
    tip = 44 if pressed else 32
    if pressed:
        # The press ripple around the fingertip.
        c.paint(subtract(circle(92, tip - 4, 42), circle(92, tip - 4, 33)), rgb(255, 255, 255, 200))
    shapes = [
        capsule(204, 142, 204, 158, 17),  # little finger
        capsule(174, 128, 174, 148, 20),  # ring finger
        capsule(140, 118, 140, 142, 22),  # middle finger
        rounded_box(126, 178, 66, 54, 32),  # palm
        capsule(68, 176, 44, 136, 20),  # thumb
        capsule(92, tip + 12, 92, 142, 24),  # index finger
    ]
    for s in shapes:
        c.paint(s, line, grow=6)
        c.paint(s, skin)
    # The palm's shade, the nail and the sleeve.
    c.paint(rounded_box(140, 204, 44, 18, 18), shade)
    c.paint(rounded_box(92, tip + 18, 11, 12, 9), rgb(255, 236, 220))
    cuff = rounded_box(128, 238, 60, 22, 12)
    c.paint(cuff, sleeve_line, grow=6)
    c.paint(cuff, sleeve)
    return c


# ---------------------------------------------------------------- icons (white, 128 px)


def slash(c):
    bar = capsule(22, 22, 106, 106, 6)
    c.erase(bar, grow=7)
    c.paint(bar, WHITE)


def music(off):
    c = Canvas(128)
    notes = union(
        rounded_box(38, 94, 15, 12, 12),
        rounded_box(90, 82, 15, 12, 12),
        capsule(50, 94, 50, 34, 4.5),
        capsule(102, 82, 102, 22, 4.5),
        polygon([(46, 28), (106, 14), (106, 32), (46, 46)]),
    )
    c.paint(notes, WHITE)
    if off:
        slash(c)
    return c


def sound(off):
    c = Canvas(128)
    c.paint(union(rounded_box(28, 64, 12, 15, 3), polygon([(34, 49), (64, 24), (64, 104), (34, 79)])), WHITE)
    if off:
        c.paint(capsule(80, 50, 108, 78, 5), WHITE)
        c.paint(capsule(108, 50, 80, 78, 5), WHITE)
    else:
        c.paint(arc(64, 64, 20, math.radians(48), 9), WHITE)
        c.paint(arc(64, 64, 40, math.radians(48), 9), WHITE)
    return c


def vibration(off):
    c = Canvas(128)
    body = rounded_box(64, 64, 22, 38, 9)
    c.paint(subtract(body, rounded_box(64, 62, 13, 26, 3)), WHITE)
    c.paint(circle(64, 96, 3.5), WHITE)
    for side in (-1, 1):
        c.paint(capsule(64 + side * 34, 46, 64 + side * 34, 82, 4), WHITE)
        c.paint(capsule(64 + side * 48, 54, 64 + side * 48, 74, 4), WHITE)
    if off:
        slash(c)
    return c


def gear():
    c = Canvas(128)
    teeth = [
        capsule(
            64 + 30 * math.cos(a), 64 + 30 * math.sin(a), 64 + 50 * math.cos(a), 64 + 50 * math.sin(a), 9
        )
        for a in (i * math.pi / 4 for i in range(8))
    ]
    c.paint(subtract(union(circle(64, 64, 38), *teeth), circle(64, 64, 15)), WHITE)
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sprites")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "hand.png": hand(False),
        "hand_pressed.png": hand(True),
        "gear.png": gear(),
        "music_on.png": music(False),
        "music_off.png": music(True),
        "sound_on.png": sound(False),
        "sound_off.png": sound(True),
        "vibration_on.png": vibration(False),
        "vibration_off.png": vibration(True),
    }
    for name, picture in pictures.items():
        picture.write(os.path.join(out, name))
        print(name)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the two hand cursors of the viewer and writes them as .cur files.

Each hand is a union of capsules and rounded boxes described by a signed
distance (negative inside). A pixel is sampled 4 x 4 times: inside by more
than the outline width is white, the outline band is black, outside is
transparent; the samples average into a 32-bit BGRA pixel with straight
(not premultiplied) alpha. The hot spot (11, 12) lies on the palm.

Run from anywhere: python3 resources/make_cursors.py (writes beside itself).
"""
import math
import os
import struct

SIZE = 32
HOT_SPOT = (11, 12)
OUTLINE = 1.1
SAMPLES = 4


def capsule(ax, ay, bx, by, radius):
    def distance(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - radius
    return distance


def rounded_box(left, top, right, bottom, radius):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return distance


def union(*shapes):
    return lambda x, y: min(shape(x, y) for shape in shapes)


PALM = rounded_box(6.5, 12.5, 22.5, 25.5, 3.5)
WRIST = rounded_box(9.5, 22.5, 19.5, 29.5, 1.0)

OPEN_HAND = union(
    PALM, WRIST,
    capsule(8.5, 5.0, 8.5, 15.0, 1.9),     # index
    capsule(12.5, 3.0, 12.5, 15.0, 1.9),   # middle
    capsule(16.5, 4.0, 16.5, 15.0, 1.9),   # ring
    capsule(20.5, 7.0, 20.5, 15.0, 1.8),   # little
    capsule(7.5, 20.0, 2.5, 14.0, 2.0),    # thumb, spread
)

CLOSED_HAND = union(
    PALM, WRIST,
    capsule(8.5, 10.5, 8.5, 14.0, 2.0),    # curled fingers: knuckles only
    capsule(12.5, 10.0, 12.5, 14.0, 2.0),
    capsule(16.5, 10.0, 16.5, 14.0, 2.0),
    capsule(20.5, 10.5, 20.5, 14.0, 2.0),
    capsule(7.5, 20.0, 5.0, 16.0, 2.0),    # thumb, tucked in
)
# Creases between the curled fingers, drawn as outline inside the fist.
CLOSED_CREASES = [capsule(x, 9.0, x, 13.0, 0.0) for x in (10.5, 14.5, 18.5)]


def sample(shape, creases, x, y):
    """(alpha, grey) of one sample point."""
    d = shape(x, y)
    if d > 0:
        return 0.0, 0.0
    if d > -OUTLINE or any(c(x, y) < 0.5 for c in creases):
        return 1.0, 0.0
    return 1.0, 1.0


def draw(shape, creases=()):
    """Rows of (b, g, r, a) from the top."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            alpha_sum = grey_sum = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    a, g = sample(shape, creases, px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    alpha_sum += a
                    grey_sum += a * g
            alpha = alpha_sum / SAMPLES ** 2
            grey = round(255 * grey_sum / alpha_sum) if alpha_sum else 0
            row.append((grey, grey, grey, round(255 * alpha)))
        rows.append(row)
    return rows


def cursor_file(rows):
    """A .cur with one 32 x 32 32-bit image: header, colour rows bottom-up,
    then the 1-bit AND mask (set where fully transparent), also bottom-up."""
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, 2 * SIZE, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes(channel for pixel in row for channel in pixel) for row in reversed(rows))
    mask = b''
    for row in reversed(rows):
        bits = 0
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack('>I', bits)
    image = header + colour + mask
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, rows in (('hand_closed.cur', draw(CLOSED_HAND, CLOSED_CREASES)),
                       ('hand_open.cur', draw(OPEN_HAND))):
        with open(os.path.join(here, name), 'wb') as out:
            out.write(cursor_file(rows))


if __name__ == '__main__':
    main()

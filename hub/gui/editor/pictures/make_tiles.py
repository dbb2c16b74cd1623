#!/usr/bin/python3
"""Draws the eight meter-type tile pictures: each a small screen showing its kind of meter, on a
transparent ground. Sizes are fixed by the tiles: 252 x 151, except the K-meter (252 x 154) and
the LED-bar meter (252 x 152).

Run with Debian's python3 (numpy): /usr/bin/python3 make_tiles.py. The output is committed; the
build only embeds it. Drawn at four times the size and averaged down, so edges are smooth."""

import math
import struct
import zlib
from pathlib import Path

import numpy as np

SS = 4


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        ys, xs = np.mgrid[0:h * SS, 0:w * SS].astype(np.float64)
        self.xs = (xs + 0.5) / SS
        self.ys = (ys + 0.5) / SS
        self.rgb = np.zeros((h * SS, w * SS, 3))
        self.alpha = np.zeros((h * SS, w * SS))

    def put(self, mask, colour, opacity=1.0):
        """Lays a colour (or an image of colours) over the mask."""
        c = np.asarray(colour, dtype=np.float64)
        a = np.where(mask, opacity, 0.0)
        if c.ndim == 1:
            c = np.broadcast_to(c, self.rgb.shape)
        self.rgb = self.rgb * (1 - a[..., None]) + c * a[..., None]
        self.alpha = self.alpha * (1 - a) + a

    def vgrad(self, top, bottom, y0, y1):
        t = np.clip((self.ys - y0) / max(y1 - y0, 1e-9), 0, 1)[..., None]
        return np.asarray(top) * (1 - t) + np.asarray(bottom) * t

    def hgrad(self, left, right, x0, x1):
        t = np.clip((self.xs - x0) / max(x1 - x0, 1e-9), 0, 1)[..., None]
        return np.asarray(left) * (1 - t) + np.asarray(right) * t

    # shapes
    def box(self, x0, y0, x1, y1, r=0.0):
        if r <= 0:
            return (self.xs >= x0) & (self.xs < x1) & (self.ys >= y0) & (self.ys < y1)
        cx = np.clip(self.xs, x0 + r, x1 - r)
        cy = np.clip(self.ys, y0 + r, y1 - r)
        return ((self.xs - cx) ** 2 + (self.ys - cy) ** 2 <= r * r) & (self.xs >= x0) & (self.xs < x1) \
            & (self.ys >= y0) & (self.ys < y1)

    def frame(self, x0, y0, x1, y1, r, width):
        return self.box(x0, y0, x1, y1, r) & ~self.box(x0 + width, y0 + width, x1 - width, y1 - width,
                                                       max(r - width, 0))

    def disc(self, cx, cy, r):
        return (self.xs - cx) ** 2 + (self.ys - cy) ** 2 <= r * r

    def segment(self, x0, y0, x1, y1, width):
        dx, dy = x1 - x0, y1 - y0
        t = np.clip(((self.xs - x0) * dx + (self.ys - y0) * dy) / (dx * dx + dy * dy), 0, 1)
        return (self.xs - (x0 + t * dx)) ** 2 + (self.ys - (y0 + t * dy)) ** 2 <= (width / 2) ** 2

    def arc(self, cx, cy, r, width, a0, a1):
        """Angles in degrees from straight up, clockwise."""
        d = np.hypot(self.xs - cx, self.ys - cy)
        ang = np.degrees(np.arctan2(self.xs - cx, cy - self.ys))
        return (np.abs(d - r) <= width / 2) & (ang >= a0) & (ang <= a1)

    def png(self, path):
        h, w = self.h, self.w
        a = self.alpha.reshape(h, SS, w, SS).mean(axis=(1, 3))
        premul = (self.rgb * self.alpha[..., None]).reshape(h, SS, w, SS, 3).mean(axis=(1, 3))
        rgb = np.where(a[..., None] > 0, premul / np.maximum(a[..., None], 1e-9), 0)
        px = np.concatenate([np.clip(rgb + 0.5, 0, 255), np.clip(a * 255 + 0.5, 0, 255)[..., None]], axis=2)
        px = px.astype(np.uint8)
        raw = b"".join(b"\x00" + px[row].tobytes() for row in range(h))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        Path(path).write_bytes(data)


def screen(w, h):
    """A dark screen with a thin bezel on a transparent ground."""
    c = Canvas(w, h)
    c.put(c.box(1, 1, w - 1, h - 1, 9), (58, 58, 64))
    c.put(c.box(2.5, 2.5, w - 2.5, h - 2.5, 7.5), c.vgrad((26, 26, 30), (11, 11, 13), 2, h - 2))
    return c


GREEN, YELLOW, RED = (59, 209, 111), (230, 194, 41), (226, 69, 60)
DIM = (36, 38, 40)


def zone_colour(fraction):
    return GREEN if fraction < 0.7 else (YELLOW if fraction < 0.88 else RED)


SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd",
    "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg", "-": "g", " ": "",
}


def seven_segment(c, text, x, y, height, lit, unlit=None):
    """Seven-segment digits from the top-left corner; ':' and '.' take a narrow cell."""
    w = height * 0.5
    t = height * 0.12
    for ch in text:
        if ch in ".:":
            if ch == ".":
                c.put(c.disc(x + t, y + height - t * 0.8, t * 0.7), lit)
            else:
                c.put(c.disc(x + t, y + height * 0.3, t * 0.7), lit)
                c.put(c.disc(x + t, y + height * 0.7, t * 0.7), lit)
            x += t * 2.6
            continue
        places = {
            "a": (x + t, y, x + w - t, y, ),
            "d": (x + t, y + height, x + w - t, y + height),
            "g": (x + t, y + height / 2, x + w - t, y + height / 2),
            "f": (x, y + t, x, y + height / 2 - t),
            "b": (x + w, y + t, x + w, y + height / 2 - t),
            "e": (x, y + height / 2 + t, x, y + height - t),
            "c": (x + w, y + height / 2 + t, x + w, y + height - t),
        }
        on = SEGMENTS.get(ch, "")
        for name, (x0, y0, x1, y1) in places.items():
            colour = lit if name in on else unlit
            if colour is not None:
                c.put(c.segment(x0, y0, x1, y1, t), colour)
        x += w + height * 0.3


def levels():
    c = screen(252, 151)
    heights = [0.72, 0.86, 0.55, 0.64, 0.93, 0.45, 0.78, 0.6]
    names = [(152, 207, 201), (235, 120, 80), (120, 160, 240), (200, 200, 90),
             (180, 110, 210), (90, 200, 140), (230, 90, 140), (140, 140, 150)]
    for i in range(13):
        y = 22 + i * 8.5
        c.put(c.box(14, y, 22 if i % 3 == 0 else 19, y + 1), (120, 120, 126))
    top, bottom = 18, 120
    for i, (f, name) in enumerate(zip(heights, names)):
        x0 = 32 + i * 26
        c.put(c.box(x0, top, x0 + 17, bottom), DIM)
        lit_top = bottom - f * (bottom - top)
        grad = np.where((c.ys < bottom - 0.88 * (bottom - top))[..., None], np.array(RED, float),
                        np.where((c.ys < bottom - 0.7 * (bottom - top))[..., None], np.array(YELLOW, float),
                                 np.array(GREEN, float)))
        c.put(c.box(x0, lit_top, x0 + 17, bottom), grad)
        hold = lit_top - 6
        c.put(c.box(x0, hold, x0 + 17, hold + 2), (240, 240, 240))
        c.put(c.box(x0 - 2, 126, x0 + 19, 140, 2), name, 0.55)
    return c


def kmeter():
    c = screen(252, 154)
    bars = [(26, 0.74), (42, 0.61), (96, 0.82), (112, 0.66)]
    x0, x1 = 18, 214
    grad = np.where((c.xs > x0 + 0.88 * (x1 - x0))[..., None], np.array(RED, float),
                    np.where((c.xs > x0 + 0.7 * (x1 - x0))[..., None], np.array(YELLOW, float),
                             np.array(GREEN, float)))
    for y, f in bars:
        c.put(c.box(x0, y, x1, y + 12), DIM)
        c.put(c.box(x0, y, x0 + f * (x1 - x0), y + 12), grad)
    for i in range(15):
        x = x0 + i * (x1 - x0) / 14
        c.put(c.box(x - 0.6, 64, x + 0.6, 74 if i % 2 == 0 else 70), (190, 190, 196))
    c.put(c.box(x0, 63, x1, 64.2), (120, 120, 126))
    for y, lit in ((32, False), (102, True)):
        c.put(c.disc(230, y + 5, 6), (70, 20, 20))
        if lit:
            c.put(c.disc(230, y + 5, 5), (255, 70, 60))
    return c


def loudness():
    c = screen(252, 151)
    for x, f in ((18, 0.7), (38, 0.55)):
        c.put(c.box(x, 16, x + 13, 134), DIM)
        c.put(c.box(x, 134 - f * 118, x + 13, 134), c.vgrad((120, 220, 255), (30, 110, 200), 16, 134))
    c.put(c.box(16, 134 - 0.62 * 118, 54, 134 - 0.62 * 118 + 1.2), (230, 218, 198))
    panels = [(14, 70, 40, (79, 209, 255), "-23.0"), (76, 106, 24, (230, 218, 198), "-18.4"),
              (112, 140, 22, (230, 218, 198), " 7.5")]
    for y0, y1, height, colour, text in panels:
        c.put(c.box(64, y0, 240, y1, 4), (24, 26, 30))
        c.put(c.frame(64, y0, 240, y1, 4, 1.2), (60, 64, 70))
        width = sum((height * 0.12 * 2.6) if ch in ".:" else height * 0.8 for ch in text)
        seven_segment(c, text, 232 - width, y0 + (y1 - y0 - height) / 2, height, colour)
    return c


def spectrum():
    c = screen(252, 151)
    for i in range(5):
        y = 24 + i * 24
        c.put(c.box(10, y, 242, y + 0.8), (52, 54, 60))
    n = 31
    base, top = 130, 16
    grad = c.vgrad((111, 227, 255), (30, 111, 217), top, base)
    for i in range(n):
        x0 = 12 + i * 7.2
        f = 0.55 + 0.25 * math.sin(i * 0.45 + 0.6) - 0.012 * i + 0.12 * math.exp(-((i - 7) / 2.5) ** 2)
        f = min(max(f, 0.08), 0.95)
        c.put(c.box(x0, base - f * (base - top), x0 + 5.6, base), grad)
        peak = base - min(f + 0.07, 0.98) * (base - top)
        c.put(c.box(x0, peak, x0 + 5.6, peak + 1.6), (235, 240, 245))
    c.put(c.box(10, base + 2, 242, base + 3), (120, 120, 126))
    for i in range(10):
        x = 12 + i * 25
        c.put(c.box(x, base + 3, x + 1, base + 8), (120, 120, 126))
    return c


def correlation():
    c = screen(252, 151)
    mid = 64
    c.put(c.box(14, mid - 0.6, 238, mid + 0.6), (130, 130, 136))
    values = [0.92, 0.8, 0.58, 0.7, 0.3, -0.25, 0.5, 0.86, 0.42, -0.45]
    for i, v in enumerate(values):
        x0 = 20 + i * 21.5
        c.put(c.box(x0, mid - 46, x0 + 14, mid + 46), DIM)
        if v >= 0:
            c.put(c.box(x0, mid - v * 46, x0 + 14, mid), (76, 217, 100))
        else:
            c.put(c.box(x0, mid, x0 + 14, mid - v * 46), (255, 90, 79))
    c.put(c.box(30, 122, 222, 132, 5), (30, 32, 36))
    c.put(c.frame(30, 122, 222, 132, 5, 1), (80, 84, 90))
    for x in (30, 126, 222):
        c.put(c.box(x - 0.6, 134, x + 0.6, 140), (150, 150, 156))
    c.put(c.box(187, 120, 193, 134, 2), (120, 230, 140))
    return c


def vu():
    c = screen(252, 151)
    for cx0, cy0 in ((8, 8), (128, 8), (8, 78), (128, 78)):
        w, h = 116, 65
        c.put(c.box(cx0, cy0, cx0 + w, cy0 + h, 4), c.vgrad((246, 236, 208), (222, 206, 170), cy0, cy0 + h))
        px, py = cx0 + w / 2, cy0 + h + 22
        c.put(c.arc(px, py, 62, 1.2, -42, 42), (40, 36, 30))
        c.put(c.arc(px, py, 62, 4.0, 20, 42), (200, 40, 36))
        for k in range(9):
            a = math.radians(-42 + k * 10.5)
            r0, r1 = 62, 68 if k % 2 == 0 else 66
            c.put(c.segment(px + r0 * math.sin(a), py - r0 * math.cos(a),
                            px + r1 * math.sin(a), py - r1 * math.cos(a), 1.1), (40, 36, 30))
        a = math.radians(-18 + (cx0 + cy0) % 37)
        c.put(c.segment(px, py, px + 72 * math.sin(a), py - 72 * math.cos(a), 1.3)
              & c.box(cx0, cy0, cx0 + w, cy0 + h), (20, 20, 20))
        c.put(c.box(cx0, cy0 + h - 9, cx0 + w, cy0 + h, 0), (50, 46, 40))
    return c


def clock():
    c = screen(252, 151)
    lit, unlit = (57, 255, 20), (28, 33, 28)
    seven_segment(c, "12:45", 33, 26, 58, lit, unlit)
    seven_segment(c, "00:12:07", 80, 108, 20, (230, 218, 198), (34, 36, 34))
    return c


def ledbar():
    c = screen(252, 152)
    for y, lit in ((34, 30), (86, 27)):
        for i in range(36):
            x = 18 + i * 6
            f = i / 35
            colour = GREEN if f < 0.7 else ((255, 170, 40) if f < 0.86 else RED)
            on = i < lit or i == lit + 3
            c.put(c.box(x, y, x + 4.4, y + 22, 1), colour if on else tuple(v * 0.22 for v in colour))
    for i in range(10):
        x = 18 + i * 23.6
        c.put(c.box(x, 64, x + 1, 74 if i % 2 == 0 else 70), (190, 190, 196))
    return c


here = Path(__file__).parent
for name, draw in (("levels", levels), ("kmeter", kmeter), ("loudness", loudness), ("spectrum", spectrum),
                   ("correlation", correlation), ("vu", vu), ("clock", clock), ("ledbar", ledbar)):
    draw().png(here / f"{name}.png")

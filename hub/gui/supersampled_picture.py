"""Drawing helpers for the editor's committed pictures (see the make_*.py scripts beside them):
shapes as boolean masks over a grid drawn at SS times the picture's size, averaged down and written
as a PNG without any library beyond numpy.

Run the scripts with Debian's python3 (numpy); they import this module from here."""

import struct
import zlib

import numpy as np


class Canvas:
    """A W x H picture drawn at SS times its size; xs and ys hold each sample's picture position."""

    def __init__(self, width, height, ss=4):
        self.width, self.height, self.ss = width, height, ss
        ys, xs = np.mgrid[0:height * ss, 0:width * ss].astype(np.float64)
        self.xs = (xs + 0.5) / ss
        self.ys = (ys + 0.5) / ss
        self.rgb = np.zeros((height * ss, width * ss, 3))
        self.alpha = np.ones((height * ss, width * ss))

    def paint(self, mask, colour):
        self.rgb[mask] = np.asarray(colour, dtype=np.float64)

    def shade(self, mask, top, bottom, y0, y1):
        """A vertical gradient from top (at y0) to bottom (at y1) inside mask."""
        t = np.clip((self.ys - y0) / (y1 - y0), 0.0, 1.0)[..., None]
        grad = np.asarray(top) * (1 - t) + np.asarray(bottom) * t
        self.rgb[mask] = grad[mask]

    def rounded_box(self, x0, y0, x1, y1, r):
        cx = np.clip(self.xs, x0 + r, x1 - r)
        cy = np.clip(self.ys, y0 + r, y1 - r)
        return (self.xs - cx) ** 2 + (self.ys - cy) ** 2 <= r * r

    def disc(self, cx, cy, r):
        return (self.xs - cx) ** 2 + (self.ys - cy) ** 2 <= r * r

    def ring(self, cx, cy, r0, r1):
        d = (self.xs - cx) ** 2 + (self.ys - cy) ** 2
        return (d >= r0 * r0) & (d <= r1 * r1)

    def segment(self, x0, y0, x1, y1, width):
        dx, dy = x1 - x0, y1 - y0
        t = np.clip(((self.xs - x0) * dx + (self.ys - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0)
        return (self.xs - (x0 + t * dx)) ** 2 + (self.ys - (y0 + t * dy)) ** 2 <= (width / 2) ** 2

    def write_png(self, path, with_alpha=False):
        """Averages the samples down (colour weighted by coverage) and writes an 8-bit RGB or RGBA
        PNG."""
        h, w, ss = self.height, self.width, self.ss

        def down(a):
            return a.reshape(h, ss, w, ss, *a.shape[2:]).mean(axis=(1, 3))

        a = down(self.alpha)
        c = down(self.rgb * self.alpha[..., None])
        c = np.where(a[..., None] > 0, c / np.maximum(a[..., None], 1e-9), 0)
        channels = [np.clip(c + 0.5, 0, 255)]
        if with_alpha:
            channels.append(np.clip(a * 255 + 0.5, 0, 255)[..., None])
        pixels = np.concatenate(channels, axis=2).astype(np.uint8)
        raw = b"".join(b"\x00" + pixels[row].tobytes() for row in range(h))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        colour_type = 6 if with_alpha else 2
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        path.write_bytes(png)

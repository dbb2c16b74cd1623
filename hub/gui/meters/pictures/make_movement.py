#!/usr/bin/python3
"""Draws movement.png: the 400 x 110 picture of a meter movement seen through the window of the
dBFS and VU1 faces (the faces show roughly its middle 120 x 95 pixels).

Run with Debian's python3 (numpy): /usr/bin/python3 make_movement.py. The output is committed;
the build only embeds it. Drawn at four times the size and averaged down, so edges are smooth."""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[2]))
from supersampled_picture import Canvas  # noqa: E402

W, H = 400, 110
canvas = Canvas(W, H)
xs, ys, img = canvas.xs, canvas.ys, canvas.rgb
paint, shade = canvas.paint, canvas.shade
rounded_box, disc, ring, segment = canvas.rounded_box, canvas.disc, canvas.ring, canvas.segment


# The dark case behind the movement, lighter towards the window's middle.
shade(np.ones_like(xs, dtype=bool), (52, 48, 44), (18, 17, 16), 0, H)
glow = np.exp(-(((xs - 200) / 70) ** 2 + ((ys - 62) / 45) ** 2))[..., None]
img += glow * np.array([26, 22, 16])

# Mounting plate with two screws.
plate = rounded_box(120, 74, 280, 106, 6)
shade(plate, (120, 118, 112), (58, 56, 52), 74, 106)
for sx in (138, 262):
    paint(disc(sx, 90, 6), (150, 148, 140))
    paint(segment(sx - 4.5, 90, sx + 4.5, 90, 1.6), (40, 38, 36))

# Permanent magnet (dark steel) with its two pole shoes.
magnet = rounded_box(150, 54, 250, 84, 5)
shade(magnet, (78, 80, 88), (30, 31, 36), 54, 84)
for px in (160, 240):
    paint(rounded_box(px - 10, 50, px + 10, 80, 3), (96, 98, 104))

# Moving coil: copper windings on a rectangular frame around the core.
coil_outer = rounded_box(172, 30, 228, 82, 7)
coil_inner = rounded_box(184, 42, 216, 70, 4)
coil = coil_outer & ~coil_inner
windings = (np.floor(ys * 1.6) % 2 == 0)
copper = np.where(windings[..., None], np.array([196, 112, 52]), np.array([150, 80, 36]))
img[coil] = copper[coil]
shade(coil_inner, (70, 70, 76), (40, 40, 46), 42, 70)  # the core seen through the frame

# Pivot bearing with its jewel and the hairspring around it.
paint(ring(200, 24, 9, 13), (205, 170, 80))
paint(disc(200, 24, 9), (170, 140, 60))
paint(disc(200, 24, 3.2), (170, 20, 30))
theta = np.arctan2(ys - 24, xs - 200)
radius = np.hypot(xs - 200, ys - 24)
spiral = np.abs(((radius - 15 - 2.2 * (theta + np.pi)) % 4.4) - 2.2) < 0.45
paint(spiral & (radius > 14) & (radius < 30) & (ys < 40), (214, 200, 150))

# Balance arms with their counterweights and the zero adjuster.
paint(segment(150, 18, 250, 18, 2.4), (190, 186, 176))
for bx in (150, 250):
    paint(disc(bx, 18, 5.5), (160, 150, 120))
paint(segment(200, 24, 228, 6, 1.8), (190, 186, 176))
paint(disc(228, 6, 3), (120, 110, 90))

canvas.write_png(Path(__file__).with_name("movement.png"))

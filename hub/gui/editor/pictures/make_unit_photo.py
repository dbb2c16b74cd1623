#!/usr/bin/python3
"""Draws unit_photo.png: the 454 x 302 picture of the unit's front plate that the editor's metal
frame lays over its lower left (in the aspect of the unit's 4538 x 3019 product shot). Only the
plate's left edge and its bottom strip show around the screen openings: a rounded brushed
aluminium plate with a bevel, four screws, a row of push buttons and a rotary knob; transparent
outside the plate.

Run with Debian's python3 (numpy): /usr/bin/python3 make_unit_photo.py. The output is committed;
the build only embeds it. Drawn at four times the size and averaged down, so edges are smooth."""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[2]))
from supersampled_picture import Canvas  # noqa: E402

W, H = 454, 302
canvas = Canvas(W, H)
xs, ys, rgb, alpha = canvas.xs, canvas.ys, canvas.rgb, canvas.alpha
alpha[...] = 0.0
paint, rounded_box, disc = canvas.paint, canvas.rounded_box, canvas.disc
rng = np.random.default_rng(4538)


# The plate: brushed aluminium, horizontal streaks, lit from the top left.
plate = rounded_box(2, 2, W - 2, H - 2, 14)
streaks = rng.normal(0.0, 1.0, H * canvas.ss)
streaks = np.convolve(streaks, np.ones(9) / 9, mode="same")[:, None] * 7.0
light = 150 - 40 * (ys / H) - 18 * (xs / W)
metal = np.clip(light + streaks, 0, 255)[..., None] * np.array([1.0, 1.0, 1.04])
rgb[plate] = metal[plate]
alpha[plate] = 1.0

# Bevel: a light upper-left rim and a dark lower-right rim.
rim = plate & ~rounded_box(6, 6, W - 6, H - 6, 10)
upper_left = (xs + ys) < (W + H) / 2
rgb[rim & upper_left] = np.clip(rgb[rim & upper_left] + 45, 0, 255)
rgb[rim & ~upper_left] = np.clip(rgb[rim & ~upper_left] - 55, 0, 255)

# The recess the screens sit in, under the openings in the editor.
recess = rounded_box(62, 22, W - 22, 251, 4)
paint(recess, (22, 22, 24))

# Four screws with a slot.
for sx, sy in ((16, 16), (W - 16, 16), (16, H - 16), (W - 16, H - 16)):
    paint(disc(sx, sy, 6.5), (96, 96, 100))
    paint(disc(sx, sy, 5.5), (176, 176, 182))
    slot = (np.abs(ys - sy) < 0.9) & (np.abs(xs - sx) < 4.5)
    paint(slot, (60, 60, 64))

# A row of push buttons along the bottom strip, the first one lit.
for i, bx in enumerate(range(120, 420, 30)):
    paint(rounded_box(bx - 9, 266, bx + 9, 284, 3), (40, 40, 44))
    paint(rounded_box(bx - 7, 268, bx + 7, 282, 2), (78, 78, 84) if i else (214, 50, 50))

# The rotary knob at the lower left, with its pointer.
paint(disc(60, 274, 21), (30, 30, 33))
paint(disc(60, 274, 17), (64, 64, 70))
paint(disc(60, 274, 6), (92, 92, 98))
pointer = (np.abs((xs - 60) * 0.707 + (ys - 274) * 0.707) < 1.4) & (xs < 60) & (ys < 274) & disc(60, 274, 16)
paint(pointer, (230, 230, 236))

# Left edge: three small status lights.
for j, ly in enumerate((80, 110, 140)):
    paint(disc(22, ly, 4.5), (30, 30, 33))
    paint(disc(22, ly, 3), ((60, 200, 90), (230, 170, 40), (60, 60, 64))[j])

canvas.write_png(Path(__file__).with_name("unit_photo.png"), with_alpha=True)

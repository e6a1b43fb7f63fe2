#!/usr/bin/env python3
"""Draws the program icon as SVG on standard output: a pixel-art bookcase
cube in three-quarter view, 64 x 64 art pixels. The top is wooden planks in a
frame; each of the two visible sides is a frame holding two shelves of book
spines."""
import random

N = 64                      # art pixels per side
SCALE = 4                   # output pixels per art pixel
rng = random.Random(20240228)

WOOD_FRAME = (122, 74, 36)
WOOD_DARK = (92, 54, 26)
PLANKS = [(217, 160, 102), (201, 143, 85)]
SEAM = (143, 90, 46)
BACK = (52, 36, 26)
SHELF = (176, 118, 62)
OUTLINE = (38, 24, 14)
BOOKS = [(214, 58, 52), (58, 122, 214), (66, 170, 84), (236, 188, 54), (150, 82, 190),
         (236, 124, 46), (46, 170, 178), (230, 230, 220), (196, 64, 120)]


def shade(c, k):
    return tuple(max(0, min(255, round(v * k))) for v in c)


def shelf_row(width):
    """Books for one shelf: per column a colour (or None for a gap), the
    head-room above the book in art pixels, and the column's index within
    its book."""
    cols = []
    while len(cols) < width:
        w = rng.choice([2, 2, 3])
        colour = rng.choice(BOOKS)
        room = rng.choice([0, 1, 1, 2, 3])
        cols += [(colour, room, i) for i in range(w)]
        if rng.random() < 0.15:
            cols.append((None, 0, 0))
    return cols[:width]


SIDE_W = 28
ROWS = {side: [shelf_row(SIDE_W), shelf_row(SIDE_W)] for side in ("left", "right")}


def side_colour(side, u, v):
    """Colour of a side face at column u (0..27) and row v (0..27)."""
    if u < 2 or u > 25 or v < 2 or v > 25:
        return WOOD_FRAME if (u + v) % 7 else WOOD_DARK
    if 12 <= v <= 14:
        return SHELF if v != 14 else WOOD_DARK
    row, top = (0, 2) if v < 12 else (1, 15)
    bottom = 11 if row == 0 else 25
    colour, room, i = ROWS[side][row][u]
    if colour is None or v < top + room:
        return BACK
    if v == top + room:                     # the book's head catches the light
        return shade(colour, 1.25)
    if i == 0:                              # left edge of the spine
        return shade(colour, 0.8)
    if v == bottom - 2:                     # a band near the foot of the spine
        return shade(colour, 0.65)
    return colour


def top_colour(s, t):
    """Colour of the top at plank coordinates s, t in 0..1."""
    if s < 0.07 or s > 0.93 or t < 0.07 or t > 0.93:
        return WOOD_FRAME
    plank = int((t - 0.07) / 0.86 * 5)
    edge = (t - 0.07) / 0.86 * 5 - plank
    if edge < 0.12:
        return SEAM
    return PLANKS[plank % 2]


grid = [[None] * N for _ in range(N)]
for y in range(N):
    for x in range(N):
        px, py = x + 0.5, y + 0.5
        dx, dy = px - 4, py - 18
        s, t = (dx / 28 - dy / 14) / 2, (dx / 28 + dy / 14) / 2
        if 0 <= s <= 1 and 0 <= t <= 1:
            grid[y][x] = shade(top_colour(s, t), 1.08)
            continue
        if 4 <= px < 32:
            y_top = 18 + (px - 4) / 2
            if y_top <= py < y_top + 28:
                grid[y][x] = shade(side_colour("left", int(px - 4), int(py - y_top)), 0.78)
        elif 32 <= px < 60:
            y_top = 32 - (px - 32) / 2
            if y_top <= py < y_top + 28:
                grid[y][x] = side_colour("right", int(px - 32), int(py - y_top))

# wood grain: a few darker knots on the top's planks
for _ in range(40):
    x, y = rng.randrange(N), rng.randrange(N)
    if grid[y][x] in [shade(p, 1.08) for p in PLANKS]:
        grid[y][x] = shade(grid[y][x], 0.88)

# a dark outline around the whole shape
filled = {(x, y) for y in range(N) for x in range(N) if grid[y][x] is not None}
for y in range(N):
    for x in range(N):
        if grid[y][x] is None and any((x + a, y + b) in filled for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            grid[y][x] = OUTLINE

out = ['<?xml version="1.0" encoding="UTF-8"?>',
       f'<svg xmlns="http://www.w3.org/2000/svg" width="{N * SCALE}" height="{N * SCALE}" '
       f'viewBox="0 0 {N} {N}" shape-rendering="crispEdges">']
for y in range(N):
    x = 0
    while x < N:
        c = grid[y][x]
        run = 1
        while x + run < N and grid[y][x + run] == c:
            run += 1
        if c is not None:
            out.append(f'<rect x="{x}" y="{y}" width="{run}" height="1" fill="#%02x%02x%02x"/>' % c)
        x += run
out.append('</svg>')
print("\n".join(out))

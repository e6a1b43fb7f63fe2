#!/usr/bin/env python3
"""Paints the photograph IMG_0228 as SVG on standard output: a head-and-
shoulders portrait of a woman in front of a loosely brushed background,
580 x 369. Every area is laid in flat and then worked over with many short,
half-transparent brush strokes, seeded so that the picture is the same on
every run."""
import math
import random

W, H = 580, 369
rng = random.Random(228)

FACE_C, FACE_RX, FACE_RY = (300.0, 142.0), 54.0, 70.0


def hexc(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v))) for v in c)


def jitter(c, amount):
    k = rng.uniform(-amount, amount)
    return tuple(v + k + rng.uniform(-amount / 2, amount / 2) for v in c)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


out = []


def stroke(x, y, angle, length, width, colour, opacity):
    """One brush stroke: a slightly bent line with round ends."""
    dx, dy = math.cos(angle) * length / 2, math.sin(angle) * length / 2
    bend = rng.uniform(-0.25, 0.25) * length
    cx, cy = x - dy / length * 2 * bend, y + dx / length * 2 * bend
    out.append('<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" stroke="%s" stroke-width="%.1f" '
               'stroke-opacity="%.2f" fill="none" stroke-linecap="round"/>'
               % (x - dx, y - dy, cx, cy, x + dx, y + dy, hexc(colour), width, opacity))


def in_face(x, y, grow=0.0):
    # the face narrows towards the chin
    rx = FACE_RX + grow - max(0.0, y - 160) * 0.35
    return rx > 0 and ((x - FACE_C[0]) / rx) ** 2 + ((y - FACE_C[1]) / (FACE_RY + grow)) ** 2 <= 1


def in_body(x, y):
    # inside the sweater's outline, kept a brush width away from its edge
    if y < 262:
        return False
    half = 40 + (y - 262) * 3.2 if y < 290 else 130 + (y - 290) * 0.5
    return abs(x - 300) <= half


def in_hair(x, y):
    back = ((x - 300) / 68) ** 2 + ((y - 154) / 86) ** 2 <= 1
    return back and not in_face(x, y, -2)


def paint_area(test, base, count, size, amount, light=None, flow=None):
    """Covers the area where test(x, y) holds with strokes of colours around
    base; light(x, y) gives a brightness factor, flow(x, y) a direction."""
    x0, y0, x1, y1 = size
    done = 0
    while done < count:
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        if not test(x, y):
            continue
        colour = jitter(base, amount)
        if light:
            colour = tuple(v * light(x, y) for v in colour)
        angle = flow(x, y) + rng.uniform(-0.3, 0.3) if flow else rng.uniform(0, math.pi)
        stroke(x, y, angle, rng.uniform(8, 22), rng.uniform(3, 7), colour, rng.uniform(0.35, 0.7))
        done += 1


def face_light(x, y):
    # the light comes from the upper left
    d = math.hypot(x - (FACE_C[0] - 30), y - (FACE_C[1] - 40))
    return 1.12 - min(d, 120) / 120 * 0.3


def around_face(x, y):
    # strokes follow the round of the face
    return math.atan2(y - FACE_C[1], x - FACE_C[0]) + math.pi / 2


out.append('<?xml version="1.0" encoding="UTF-8"?>')
out.append(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">')
out.append('''<defs>
<linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">
 <stop offset="0" stop-color="#d9b36c"/><stop offset="0.55" stop-color="#7fa58c"/>
 <stop offset="1" stop-color="#2f5d62"/></linearGradient>
<radialGradient id="skin" cx="0.4" cy="0.35" r="0.75">
 <stop offset="0" stop-color="#f3cfae"/><stop offset="0.7" stop-color="#dca27c"/>
 <stop offset="1" stop-color="#b87a58"/></radialGradient>
<radialGradient id="blush" cx="0.5" cy="0.5" r="0.5">
 <stop offset="0" stop-color="#e27d6e" stop-opacity="0.45"/>
 <stop offset="1" stop-color="#e27d6e" stop-opacity="0"/></radialGradient>
<radialGradient id="glow" cx="0.3" cy="0.25" r="0.6">
 <stop offset="0" stop-color="#fff3d6" stop-opacity="0.55"/>
 <stop offset="1" stop-color="#fff3d6" stop-opacity="0"/></radialGradient>
</defs>''')

# background: a warm wall with a window light at the upper left
out.append(f'<rect width="{W}" height="{H}" fill="url(#bg)"/>')
out.append(f'<rect width="{W}" height="{H}" fill="url(#glow)"/>')
for _ in range(900):
    x, y = rng.uniform(-10, W + 10), rng.uniform(-10, H + 10)
    t = min(1, max(0, (x / W + y / H) / 2))
    base = mix(mix((217, 179, 108), (127, 165, 140), min(1, t / 0.55)), (47, 93, 98), max(0, (t - 0.55) / 0.45))
    stroke(x, y, -0.7 + rng.uniform(-0.4, 0.4), rng.uniform(18, 46), rng.uniform(5, 14),
           jitter(base, 22), rng.uniform(0.25, 0.55))

# hair behind the head, reaching the shoulders
out.append('<path d="M226,150 C222,80 262,62 300,62 C344,62 380,84 376,150 C374,200 382,236 366,262 '
           'L236,262 C220,236 228,200 226,150 Z" fill="#3b2418"/>')
paint_area(lambda x, y: in_hair(x, y) and y < 262 and 226 < x < 378, (70, 44, 30), 420,
           (220, 56, 382, 264), 14, flow=lambda x, y: math.pi / 2 + (x - 300) / 160)

# neck and the sweater
out.append('<path d="M276,196 L324,196 L330,250 L270,250 Z" fill="#cf9470"/>')
paint_area(lambda x, y: 276 < x < 326 and 198 < y < 250, (196, 136, 104), 60, (270, 196, 330, 252), 10,
           flow=lambda x, y: math.pi / 2)
out.append('<path d="M300,250 C248,246 206,256 170,282 C140,304 128,340 120,369 L480,369 '
           'C472,340 460,304 430,282 C394,256 352,246 300,250 Z" fill="#9c3b35"/>')
paint_area(in_body, (160, 62, 54), 700, (110, 236, 490, 372), 18,
           light=lambda x, y: 1.1 - abs(x - 260) / 400, flow=lambda x, y: (0.5 if x < 300 else -0.5) + math.pi / 2)
# the round collar
out.append('<path d="M262,252 C270,276 330,276 338,252" stroke="#7a2a26" stroke-width="9" fill="none" '
           'stroke-linecap="round"/>')
# shadow of the chin on the neck
out.append('<path d="M278,200 C290,214 310,214 322,200 L322,214 C310,224 290,224 278,214 Z" '
           'fill="#8f5a42" fill-opacity="0.45"/>')

# face
out.append('<path d="M300,72 C338,72 355,102 354,138 C353,176 334,206 300,212 C266,206 247,176 246,138 '
           'C245,102 262,72 300,72 Z" fill="url(#skin)"/>')
paint_area(lambda x, y: in_face(x, y, -3), (226, 170, 136), 520, (240, 66, 360, 216), 12,
           light=face_light, flow=around_face)
# cheeks
for side in (-1, 1):
    out.append('<ellipse cx="%g" cy="170" rx="17" ry="11" fill="url(#blush)"/>' % (300 + side * 27))

# eyes
for side in (-1, 1):
    ex = 300 + side * 22
    out.append('<path d="M%g,138 Q%g,129 %g,138 Q%g,144 %g,138 Z" fill="#f6efe6"/>'
               % (ex - 11, ex, ex + 11, ex, ex - 11))
    out.append('<circle cx="%g" cy="137.5" r="4.6" fill="#5b3a22"/>' % ex)
    out.append('<circle cx="%g" cy="137.5" r="2.2" fill="#1c120c"/>' % ex)
    out.append('<circle cx="%g" cy="136" r="1.1" fill="#ffffff"/>' % (ex - 1.5))
    out.append('<path d="M%g,138 Q%g,128 %g,137" stroke="#2b1a12" stroke-width="2.2" fill="none" '
               'stroke-linecap="round"/>' % (ex - 12, ex, ex + 12))
    out.append('<path d="M%g,121 Q%g,115 %g,121" stroke="#3b2418" stroke-width="3.4" fill="none" '
               'stroke-linecap="round"/>' % (ex - 13, ex + side * 2, ex + 12))
# nose: a shadow along its side and the nostrils
out.append('<path d="M304,140 C308,152 311,162 309,170" stroke="#b07452" stroke-width="3" fill="none" '
           'stroke-opacity="0.7" stroke-linecap="round"/>')
out.append('<path d="M290,172 Q296,178 300,175 Q305,178 311,172" stroke="#9a5e44" stroke-width="2.4" '
           'fill="none" stroke-linecap="round"/>')
out.append('<ellipse cx="298" cy="163" rx="3" ry="7" fill="#fbe2c8" fill-opacity="0.3"/>')
# mouth
out.append('<path d="M284,190 Q292,184 300,187 Q308,184 316,190 Q300,194 284,190 Z" fill="#b8504a"/>')
out.append('<path d="M284,190 Q300,194 316,190 Q308,202 300,202 Q292,202 284,190 Z" fill="#c9625a"/>')
out.append('<path d="M284,190 Q300,195 316,190" stroke="#7a2e2a" stroke-width="1.6" fill="none"/>')
out.append('<path d="M294,197 Q300,199 306,197" stroke="#f0a49a" stroke-width="1.5" fill="none" '
           'stroke-opacity="0.8" stroke-linecap="round"/>')

# fringe over the forehead, swept to the side
out.append('<path d="M244,128 C240,84 270,70 304,72 C338,72 360,92 356,128 C344,104 318,92 292,98 '
           'C272,102 256,112 244,128 Z" fill="#3b2418"/>')
for _ in range(160):
    t = rng.uniform(0, 1)
    x = 248 + t * 104
    y = 90 + abs(t - 0.5) * 44 + rng.uniform(-4, 8)
    stroke(x, y, 0.35 + rng.uniform(-0.25, 0.25), rng.uniform(10, 24), rng.uniform(2, 4),
           jitter((84, 54, 36), 18), rng.uniform(0.4, 0.8))
# highlights in the hair
for _ in range(60):
    x, y = rng.uniform(240, 330), rng.uniform(70, 100)
    if ((x - 300) / 56) ** 2 + ((y - 140) / 64) ** 2 > 1:
        continue
    stroke(x, y, 0.3 + rng.uniform(-0.2, 0.2), rng.uniform(8, 18), 1.5, (150, 104, 70), 0.5)

out.append('</svg>')
print("\n".join(out))

#!/usr/bin/env python3
"""Draws beach_ball as SVG on standard output: six panels (white, green,
white, red, white, yellow) meeting at a blue cap, the cap tilted towards the
viewer so that it sits near the top of the ball."""
import math

SIZE = 512
CX, CY, R = 256.0, 262.0, 228.0
TILT = math.radians(50)      # pole leaned towards the viewer
TURN = math.radians(-10)     # and a little to the left
PANELS = ["#ffffff", "#2fb84e", "#ffffff", "#e8392f", "#ffffff", "#ffc928"]
PHASE = math.radians(-75)  # turns the panels about the pole
CAP = math.radians(13)       # angular radius of the cap


def to_view(theta, phi):
    """Point of the ball at polar angle theta from the pole, azimuth phi,
    in view space (z towards the viewer)."""
    x = math.sin(theta) * math.cos(phi)
    y = math.cos(theta)
    z = math.sin(theta) * math.sin(phi)
    # lean the pole towards the viewer (about the x axis) ...
    y, z = y * math.cos(TILT) - z * math.sin(TILT), y * math.sin(TILT) + z * math.cos(TILT)
    # ... then turn it about the view axis
    x, y = x * math.cos(TURN) - y * math.sin(TURN), x * math.sin(TURN) + y * math.cos(TURN)
    return x, y, z


def to_screen(theta, phi):
    x, y, _ = to_view(theta, phi)
    return CX + R * x, CY - R * y


def horizon(phi):
    """Polar angle at which the meridian phi passes behind the ball."""
    lo, hi = 0.0, math.pi  # the pole faces the viewer, the other pole does not
    for _ in range(40):
        mid = (lo + hi) / 2
        if to_view(mid, phi)[2] >= 0:
            lo = mid
        else:
            hi = mid
    return lo


def path(points):
    head, *rest = points
    return "M%.1f,%.1f " % head + " ".join("L%.1f,%.1f" % p for p in rest) + " Z"


def panel(k):
    """Outline of the visible part of panel k: down one seam to the edge of
    the ball, along the edge, and up the other seam."""
    width = 2 * math.pi / len(PANELS)
    phi0, phi1 = PHASE + k * width, PHASE + (k + 1) * width
    steps = 60
    t0, t1 = horizon(phi0), horizon(phi1)
    pts = [to_screen(t0 * i / steps, phi0) for i in range(steps + 1)]
    for i in range(1, steps):
        phi = phi0 + (phi1 - phi0) * i / steps
        pts.append(to_screen(horizon(phi), phi))
    pts += [to_screen(t1 * (steps - i) / steps, phi1) for i in range(steps + 1)]
    return pts


out = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
    '<defs><clipPath id="ball"><circle cx="%g" cy="%g" r="%g"/></clipPath>' % (CX, CY, R),
    '<radialGradient id="light" cx="0.36" cy="0.3" r="0.75">'
    '<stop offset="0" stop-color="#ffffff" stop-opacity="0.35"/>'
    '<stop offset="0.55" stop-color="#ffffff" stop-opacity="0"/>'
    '<stop offset="1" stop-color="#1b2a3a" stop-opacity="0.28"/></radialGradient></defs>',
    '<g clip-path="url(#ball)">',
    '<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (CX, CY, R),
]
for k, colour in enumerate(PANELS):
    out.append(f'<path d="{path(panel(k))}" fill="{colour}" stroke="{colour}" stroke-width="1"/>')
cap = [to_screen(CAP, 2 * math.pi * i / 72) for i in range(72)]
out.append(f'<path d="{path(cap)}" fill="#2f6fe0"/>')
out.append('<circle cx="%g" cy="%g" r="%g" fill="url(#light)"/>' % (CX, CY, R))
out.append('</g>')
out.append('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#33404d" stroke-opacity="0.35" stroke-width="3"/>'
           % (CX, CY, R - 1.5))
out.append('</svg>')
print("\n".join(out))

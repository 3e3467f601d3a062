#!/usr/bin/env python3
"""Draws the program's pictures (window icon, flags, banner, small icons) as PNG.

Standard library only, so anyone can redraw them: python3 make_pictures.py
writes the files next to this script. Shapes are signed distance functions
(negative inside, in pixels); a pixel is covered by clamp(0.5 - d), which
gives crisp edges on whole pixels and smooth ones elsewhere.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# --- canvas and PNG ---------------------------------------------------------

class Canvas:
    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        r, g, b, a = background
        # premultiplied RGBA, 0..1
        self.px = [[r / 255 * a / 255, g / 255 * a / 255, b / 255 * a / 255, a / 255]
                   for _ in range(w * h)]

    def blend(self, x, y, rgb, alpha):
        if alpha <= 0:
            return
        p = self.px[y * self.w + x]
        k = 1 - alpha
        p[0] = rgb[0] / 255 * alpha + p[0] * k
        p[1] = rgb[1] / 255 * alpha + p[1] * k
        p[2] = rgb[2] / 255 * alpha + p[2] * k
        p[3] = alpha + p[3] * k

    def fill(self, sdf, colour, alpha=1.0, box=None):
        """colour: (r, g, b) or a function (x, y) -> (r, g, b)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                cov = min(1.0, max(0.0, 0.5 - sdf(x + 0.5, y + 0.5)))
                if cov > 0:
                    c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                    self.blend(x, y, c, cov * alpha)

    def save(self, name):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                raw += bytes(max(0, min(255, round(v * 255))) for v in (r, g, b, a))

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)


# --- shapes ------------------------------------------------------------------

def rect(x0, y0, x1, y1):
    return lambda x, y: max(x0 - x, x - x1, y0 - y, y - y1)


def round_rect(x0, y0, x1, y1, r):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hw, abs(y - cy) - hh
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def segment(ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def d(x, y):
        t = 0 if ll == 0 else max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w / 2
    return d


def arc(cx, cy, r, a0, a1, w):
    """Stroke of width w along the circle from angle a0 to a1 (degrees,
    counter-clockwise as seen on screen), with round ends."""
    def at(a):
        return cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))
    e0, e1 = at(a0), at(a1)
    span = (a1 - a0) % 360

    def d(x, y):
        ang = math.degrees(math.atan2(cy - y, x - cx))
        if (ang - a0) % 360 <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - w / 2
    return d


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def convex(points):
    """Convex polygon, points in either order around it."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1]
               for i in range(n))
    turn = 1 if area > 0 else -1  # makes every normal point outwards
    edges = []
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        nx, ny = (by - ay) * turn, (ax - bx) * turn
        ln = math.hypot(nx, ny)
        edges.append((ax, ay, nx / ln, ny / ln))

    def d(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def pixels(bitmap, x0, y0):
    """Whole-pixel shape from rows of '#' and '.'."""
    cells = {(x0 + c, y0 + r) for r, row in enumerate(bitmap) for c, ch in enumerate(row) if ch == "#"}
    return lambda x, y: -1.0 if (math.floor(x), math.floor(y)) in cells else 1.0


# --- lettering ----------------------------------------------------------------
# Glyphs are built in em units: baseline y = 0, y up, cap height 1. Each glyph
# is (advance, [shape builders]); a builder takes the glyph origin in pixels
# and the scale and returns a screen-space shape.

def glyph_shapes(ch, sw, xh):
    """Returns (advance, list of primitives in em space)."""
    r = (xh - sw) / 2  # centre line radius of a round lower-case body
    if ch == "T":
        return 0.62, [("rect", 0, 1 - sw, 0.62, 1), ("rect", 0.31 - sw / 2, 0, 0.31 + sw / 2, 1)]
    if ch == "o":
        return xh, [("ring", xh / 2, xh / 2, r)]
    if ch == "l":
        return sw, [("rect", 0, 0, sw, 1.02)]
    if ch == "v":
        return 0.62, [("seg", sw / 2, xh - sw / 2, 0.31, sw / 2),
                      ("seg", 0.31, sw / 2, 0.62 - sw / 2, xh - sw / 2)]
    if ch == "a":
        return xh, [("ring", xh / 2, xh / 2, r), ("rect", xh - sw, 0, xh, xh)]
    if ch == "n":
        ra = 0.24
        cy = xh - sw / 2 - ra
        return 2 * ra + sw, [("rect", 0, 0, sw, xh), ("arc", sw / 2 + ra, cy, ra, 0, 180),
                             ("rect", 2 * ra, 0, 2 * ra + sw, cy)]
    if ch == "e":
        return xh, [("arc", xh / 2, xh / 2, r, 0, 315),
                    ("rect", sw / 2, xh / 2 - sw / 2, xh - sw / 2 + sw / 2, xh / 2 + sw / 2)]
    if ch == "R":
        cy, rb = 0.725, 0.275 - sw / 2
        return 0.6, [("rect", 0, 0, sw, 1), ("rect", 0, 1 - sw, 0.32, 1),
                     ("rect", 0, cy - rb - sw / 2, 0.32, cy - rb + sw / 2),
                     ("arc", 0.32, cy, rb, -90, 90), ("seg", 0.3, cy - rb, 0.6 - sw / 2, sw / 2)]
    if ch == "A":
        return 0.66, [("seg", sw / 2, sw / 2, 0.33, 1 - sw / 2), ("seg", 0.33, 1 - sw / 2, 0.66 - sw / 2, sw / 2),
                      ("rect", 0.16, 0.3 - sw / 2, 0.5, 0.3 + sw / 2)]
    if ch == "I":
        return sw, [("rect", 0, 0, sw, 1)]
    if ch == "N":
        return 0.56 + sw, [("rect", 0, 0, sw, 1), ("rect", 0.56, 0, 0.56 + sw, 1),
                           ("seg", sw / 2, 1 - sw / 2, 0.56 + sw / 2, sw / 2)]
    if ch == "E":
        return 0.5, [("rect", 0, 0, sw, 1), ("rect", 0, 1 - sw, 0.5, 1),
                     ("rect", 0, 0.5 - sw / 2, 0.44, 0.5 + sw / 2), ("rect", 0, 0, 0.5, sw)]
    if ch == "D":
        rd = 0.5 - sw / 2
        return 0.25 + 0.5, [("rect", 0, 0, sw, 1), ("rect", 0, 1 - sw, 0.25, 1), ("rect", 0, 0, 0.25, sw),
                            ("arc", 0.25, 0.5, rd, -90, 90)]
    if ch == "O":
        return 1.0, [("ring", 0.5, 0.5, 0.5 - sw / 2)]
    if ch == " ":
        return 0.4, []
    raise ValueError(ch)


def text_shape(text, x, baseline, scale, sw, xh=0.7, tracking=0.08, kerning=None):
    """Returns (shape, right edge in pixels) for the text set from x."""
    prims = []
    pen = 0.0
    for i, ch in enumerate(text):
        adv, parts = glyph_shapes(ch, sw, xh)
        for p in parts:
            prims.append((pen, p))
        pen += adv + tracking
        if kerning and i + 1 < len(text):
            pen += kerning.get(text[i:i + 2], 0)
    shapes = []
    for ox, p in prims:
        kind = p[0]

        def sx(u, ox=ox):
            return x + (ox + u) * scale

        def sy(v):
            return baseline - v * scale
        if kind == "rect":
            _, a, b, c, d = p
            shapes.append(rect(sx(a), sy(d), sx(c), sy(b)))
        elif kind == "ring":
            _, cx, cy, r = p
            shapes.append(ring(sx(cx), sy(cy), r * scale, sw * scale))
        elif kind == "seg":
            _, a, b, c, d = p
            shapes.append(segment(sx(a), sy(b), sx(c), sy(d), sw * scale))
        elif kind == "arc":
            _, cx, cy, r, a0, a1 = p
            shapes.append(arc(sx(cx), sy(cy), r * scale, a0, a1, sw * scale))
    return union(*shapes), x + (pen - tracking) * scale


# --- colours -------------------------------------------------------------------

def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def hexc(s):
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


WHITE = (255, 255, 255)


# --- pictures ---------------------------------------------------------------------

def icon(size):
    c = Canvas(size, size)
    s = size / 16
    top, bottom = hexc("3C7FE0"), hexc("163A80")
    inset = 0.5 if size <= 16 else s * 0.5
    c.fill(round_rect(inset, inset, size - inset, size - inset, s * 3.2),
           lambda x, y: mix(top, bottom, y / size))
    # a soft highlight across the upper half
    c.fill(round_rect(inset + s, inset + s * 0.8, size - inset - s, size * 0.48, s * 2.4), WHITE, 0.10)
    # the "T": whole pixels at the small sizes
    bar_h = max(2, round(size * 0.17))
    stem_w = max(2, round(size * 0.19))
    if stem_w % 2 != size % 2:
        stem_w += 1
    left, right = round(size * 0.22), size - round(size * 0.22)
    top_y = round(size * 0.22)
    c.fill(rect(left, top_y, right, top_y + bar_h), WHITE)
    c.fill(rect((size - stem_w) / 2, top_y, (size + stem_w) / 2, size - round(size * 0.16)), WHITE)
    # an amber dot, the editor's accent colour
    if size >= 32:
        c.fill(circle(size * 0.77, size * 0.77, size * 0.085), hexc("F2B33D"))
    return c


def icon_svg(size=256):
    """The icon as SVG, for the desktop's scalable size: the shapes icon()
    draws at `size`, with the same rounding, so both agree."""
    s = size / 16
    inset = s * 0.5
    bar_h = max(2, round(size * 0.17))
    stem_w = max(2, round(size * 0.19))
    if stem_w % 2 != size % 2:
        stem_w += 1
    left, right = round(size * 0.22), size - round(size * 0.22)
    top_y = round(size * 0.22)
    stem_bottom = size - round(size * 0.16)

    def n(v):
        return f"{v:.6g}"

    def rounded(x0, y0, x1, y1, r, paint):
        return (f'<rect x="{n(x0)}" y="{n(y0)}" width="{n(x1 - x0)}" height="{n(y1 - y0)}" '
                f'rx="{n(r)}" {paint}/>')

    return "\n".join([
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 {size} {size}">',
        f'<defs><linearGradient id="body" gradientUnits="userSpaceOnUse" x1="0" y1="0" '
        f'x2="0" y2="{size}"><stop offset="0" stop-color="#3C7FE0"/>'
        f'<stop offset="1" stop-color="#163A80"/></linearGradient></defs>',
        rounded(inset, inset, size - inset, size - inset, s * 3.2, 'fill="url(#body)"'),
        rounded(inset + s, inset + s * 0.8, size - inset - s, size * 0.48, s * 2.4,
                'fill="#FFFFFF" fill-opacity="0.1"'),
        rounded(left, top_y, right, top_y + bar_h, 0, 'fill="#FFFFFF"'),
        rounded((size - stem_w) / 2, top_y, (size + stem_w) / 2, stem_bottom, 0, 'fill="#FFFFFF"'),
        f'<circle cx="{n(size * 0.77)}" cy="{n(size * 0.77)}" r="{n(size * 0.085)}" fill="#F2B33D"/>',
        "</svg>",
        ""])


def flags():
    w, h = 16, 11
    out = []
    # 0: no ROM, a grey card with a question mark
    c = Canvas(w, h, (192, 192, 192, 255))
    c.fill(union(rect(0, 0, 16, 1), rect(0, 10, 16, 11), rect(0, 0, 1, 11), rect(15, 0, 16, 11)),
           (150, 150, 150))
    c.fill(pixels([".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."], 6, 2), (80, 80, 80))
    out.append(c)
    # 1: Japan
    c = Canvas(w, h, (255, 255, 255, 255))
    c.fill(circle(8, 5.5, 3.3), hexc("BC002D"))
    out.append(c)
    # 2: English (United Kingdom)
    c = Canvas(w, h, (*hexc("012169"), 255))
    c.fill(union(segment(0, 0, 16, 11, 2.4), segment(0, 11, 16, 0, 2.4)), WHITE)
    c.fill(union(segment(0, 0, 16, 11, 1.0), segment(0, 11, 16, 0, 1.0)), hexc("C8102E"))
    c.fill(union(rect(0, 3, 16, 8), rect(6, 0, 10, 11)), WHITE)
    c.fill(union(rect(0, 4, 16, 7), rect(7, 0, 9, 11)), hexc("C8102E"))
    out.append(c)
    # 3: Italy, 5: France (vertical thirds); 4: Spain, 6: Germany (bands)
    def vertical(a, b, cc):
        v = Canvas(w, h)
        v.fill(rect(0, 0, 5, 11), hexc(a))
        v.fill(rect(5, 0, 11, 11), hexc(b))
        v.fill(rect(11, 0, 16, 11), hexc(cc))
        return v

    def horizontal(bands):
        v = Canvas(w, h)
        y = 0
        for height, colour in bands:
            v.fill(rect(0, y, 16, y + height), hexc(colour))
            y += height
        return v
    out.append(vertical("009246", "FFFFFF", "CE2B37"))
    out.append(horizontal([(3, "AA151B"), (5, "F1BF00"), (3, "AA151B")]))
    out.append(vertical("0055A4", "FFFFFF", "EF4135"))
    out.append(horizontal([(4, "000000"), (3, "DD0000"), (4, "FFCE00")]))
    return out


def banner():
    w, h = 620, 108
    left, right = hexc("16213F"), hexc("1D6A86")
    c = Canvas(w, h, (0, 0, 0, 255))
    c.fill(rect(0, 0, w, h), lambda x, y: mix(mix(left, right, x / w), (10, 14, 30), (y / h) ** 2 * 0.45))
    # rings around a point off the right edge, fading in
    for i, r in enumerate((34, 58, 82, 106, 130)):
        c.fill(ring(566, 54, r, 7), WHITE, 0.05 + 0.015 * i, box=(566 - r - 8, 0, w, h))
    c.fill(circle(566, 54, 15), hexc("F2B33D"), 0.95, box=(545, 33, 587, 75))
    c.fill(ring(566, 54, 15, 3), WHITE, 0.35, box=(545, 33, 587, 75))
    # a light diagonal sheen
    c.fill(convex([(300, 0), (360, 0), (250, 108), (190, 108)]), WHITE, 0.035, box=(190, 0, 360, 108))
    # the name
    kern = {"To": -0.10, "lv": -0.02, "va": 0.0}
    title, right_edge = text_shape("Tolvane", 34, 66, 48, 0.155, xh=0.70, tracking=0.07, kerning=kern)
    c.fill(lambda x, y: title(x + 2, y - 2), (5, 10, 25), 0.35, box=(30, 10, right_edge + 6, 72))
    c.fill(title, WHITE, box=(30, 10, right_edge + 4, 70))
    # accent bar and the line under it
    c.fill(rect(36, 79, 62, 82), hexc("F2B33D"))
    tag, _ = text_shape("TRAINER EDITOR", 70, 86, 8.5, 0.15, tracking=0.42)
    c.fill(tag, hexc("A9DDEB"), box=(68, 74, 260, 90))
    return c


def alert():
    c = Canvas(16, 16)
    c.fill(triangle(8, 1.2, 15.3, 14.6, 0.7, 14.6), hexc("9A6A00"))
    c.fill(triangle(8, 2.7, 14.0, 13.6, 2.0, 13.6), hexc("FFC61A"))
    c.fill(rect(7, 5, 9, 10), hexc("2A1E00"))
    c.fill(rect(7, 11, 9, 13), hexc("2A1E00"))
    return c


def triangle(ax, ay, bx, by, cx, cy):
    return convex([(ax, ay), (bx, by), (cx, cy)])


def search():
    c = Canvas(15, 15)
    c.fill(circle(6, 6, 4.2), hexc("D8ECFA"), 0.9)
    c.fill(ring(6, 6, 4.2, 1.7), hexc("3A4452"))
    c.fill(segment(9.3, 9.3, 13.2, 13.2, 2.6), hexc("3A4452"))
    return c


def main():
    # The sizes of the desktop's hicolor icon theme; the window uses 16 to 256.
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        icon(size).save(f"icons/tolvane{size}.png")
    with open(os.path.join(HERE, "icons/tolvane.svg"), "w", encoding="ascii") as f:
        f.write(icon_svg())
    for i, f in enumerate(flags()):
        f.save(f"flags/flag{i}.png")
    banner().save("images/banner.png")
    alert().save("icons/alert.png")
    search().save("icons/search.png")


if __name__ == "__main__":
    main()

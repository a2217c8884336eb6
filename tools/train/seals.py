"""Seals in the many forms archives meet them, and coloured content that is no seal.

A seal is drawn on a patch of its own (outline, ring of letters, lines of text or a star inside),
turned, inked unevenly or faintly, possibly cut by the page edge, and then multiplied into the
page like ink. Its ground-truth box is the box of the ink that landed on the page.

The negatives are what a seal detector confuses with seals on old prints: coloured maps and
pictures, engraved oval cartouches, large red titles and initials, and the skin-coloured finger
of the person who held the book open.
"""

import math

import cv2
import numpy as np
from PIL import Image, ImageDraw

import pagegen

# (R, G, B) centres of the inks seals come in; each seal varies its ink around one of them.
SEAL_INKS = {
    "red": (200, 40, 45),
    "vermilion": (215, 70, 40),
    "crimson": (170, 25, 60),
    "blue": (40, 70, 175),
    "violet": (120, 50, 140),
    "black": (45, 45, 50),
}
SEAL_INK_SHARE = {"red": 0.3, "vermilion": 0.1, "crimson": 0.1, "blue": 0.2, "violet": 0.2, "black": 0.1}

SEAL_MIN_DIAMETER = 0.035  # of the page width (small library stamps)
SEAL_MAX_DIAMETER = 0.26
FAINT_SHARE = 0.3          # seals inked faintly
VISIBLE_SHARE = 0.5        # a seal cut by the page edge is labelled when this much of it is on the page


def seal_ink(rng):
    names = list(SEAL_INK_SHARE)
    name = names[int(rng.choice(len(names), p=[SEAL_INK_SHARE[n] for n in names]))]
    return tuple(int(np.clip(v + rng.normal(0, 15), 0, 255)) for v in SEAL_INKS[name])


def _ring_letters(layer, rng, cx, cy, rx, ry, size, start, end):
    """Letters set along an ellipse, their tops facing outwards."""
    cjk = pagegen.CJK_FONTS and rng.random() < 0.5
    f = pagegen.font(rng.choice(pagegen.CJK_FONTS) if cjk else rng.choice(pagegen.LATIN_FONTS), max(5, size))
    n = max(3, int((end - start) * (rx + ry) / 2 / (size * 1.1)))
    for i in range(n):
        a = start + (end - start) * (i + 0.5) / n
        ch = chr(int(rng.integers(0x4E00, 0x9FA5))) if cjk else chr(int(rng.integers(65, 91)))
        tile = Image.new("L", (2 * size, 2 * size), 0)
        ImageDraw.Draw(tile).text((size // 2, size // 3), ch, fill=255, font=f)
        tile = tile.rotate(-math.degrees(a + math.pi / 2), resample=Image.BILINEAR)
        px, py = cx + rx * math.cos(a), cy + ry * math.sin(a)
        layer.paste(255, (int(px - size), int(py - size)), tile)


def _inner_lines(draw, rng, x0, y0, x1, y1, size):
    """A few short lines of text inside a seal (a name, a date, a number)."""
    f = pagegen.font(rng.choice(pagegen.LATIN_FONTS), max(5, size))
    lines = int(rng.integers(1, 4))
    step = (y1 - y0) / (lines + 1)
    for k in range(lines):
        chars = max(2, int((x1 - x0) / (size * 0.6)))
        text = pagegen.latin_line(rng, chars)[:chars].upper() if rng.random() < 0.7 else str(
            int(rng.integers(1, 99999)))
        w = draw.textlength(text, font=f)
        draw.text((int((x0 + x1 - w) / 2), int(y0 + step * (k + 1) - size / 2)), text, fill=255, font=f)


def _star(draw, cx, cy, s):
    pts = [(cx + s * math.cos(math.pi / 2 + k * 4 * math.pi / 5), cy - s * math.sin(math.pi / 2 + k * 4 * math.pi / 5))
           for k in range(5)]
    draw.polygon(pts, fill=255)


def seal_patch(rng, diameter):
    """The seal's ink as a float mask (1 = full ink) on a square patch with a margin."""
    r = diameter / 2
    side = int(diameter * 1.5) + 8
    layer = Image.new("L", (side, side), 0)
    d = ImageDraw.Draw(layer)
    c = side / 2
    shape = rng.choice(["circle", "double", "ellipse", "rectangle", "rounded", "framed"],
                       p=[0.3, 0.2, 0.15, 0.15, 0.1, 0.1])
    lw = max(1, int(round(r * rng.uniform(0.03, 0.09))))
    ry = r if shape in ("circle", "double") else r * rng.uniform(0.45, 0.8)
    box = (c - r, c - ry, c + r, c + ry)
    if shape in ("circle", "double", "ellipse"):
        d.ellipse(box, outline=255, width=lw)
        inner = 0.72 if shape == "double" else 0.0
        if inner:
            d.ellipse((c - r * inner, c - ry * inner, c + r * inner, c + ry * inner), outline=255,
                      width=max(1, lw // 2))
        if rng.random() < 0.75 and r > 12:  # ring of letters
            size = max(5, int(r * rng.uniform(0.16, 0.24)))
            ring = (0.86 if shape != "double" else 0.86) * 1.0
            span = (math.pi * 1.05, math.pi * 1.95) if rng.random() < 0.5 else (math.pi * 0.6, math.pi * 2.4)
            _ring_letters(layer, rng, c, c, r * ring - size / 2, ry * ring - size / 2, size, *span)
        if rng.random() < 0.5:
            _star(d, c, c, r * rng.uniform(0.15, 0.3))
        elif r > 14:
            _inner_lines(d, rng, c - r * 0.45, c - ry * 0.35, c + r * 0.45, c + ry * 0.35, max(5, int(r * 0.18)))
    else:
        if shape == "rounded":
            d.rounded_rectangle(box, radius=max(2, int(r * 0.2)), outline=255, width=lw)
        else:
            d.rectangle(box, outline=255, width=lw)
        if shape == "framed":
            g = max(2, int(r * 0.08))
            d.rectangle((box[0] + g, box[1] + g, box[2] - g, box[3] - g), outline=255, width=max(1, lw // 2))
        if r > 12:
            _inner_lines(d, rng, box[0] + lw * 2, box[1] + lw, box[2] - lw * 2, box[3] - lw, max(5, int(ry * 0.3)))
    if rng.random() < 0.5:
        layer = layer.rotate(float(rng.uniform(-40, 40)), resample=Image.BILINEAR)
    mask = np.asarray(layer).astype(np.float32) / 255.0
    if rng.random() < 0.3:  # soft edges of a rubber stamp
        mask = cv2.GaussianBlur(mask, (3, 3), 0.8)
    return mask


def draw_seal(page, rng, cx=None, cy=None):
    """Inks a seal into the page (multiplies like ink) and records its box; returns the box or None."""
    w, h = page.w, page.h
    diameter = w * math.exp(rng.uniform(math.log(SEAL_MIN_DIAMETER), math.log(SEAL_MAX_DIAMETER)))
    mask = seal_patch(rng, diameter)
    side = mask.shape[0]
    if cx is None:
        if rng.random() < 0.15:  # cut by the page edge
            cx = int(rng.choice([rng.uniform(-0.2, 0.25) * diameter, w - rng.uniform(-0.2, 0.25) * diameter]))
            cy = int(rng.uniform(0, h))
        else:
            cx, cy = int(rng.uniform(diameter / 2, w - diameter / 2)), int(rng.uniform(diameter / 2, h - diameter / 2))
    strength = rng.uniform(0.25, 0.45) if rng.random() < FAINT_SHARE else rng.uniform(0.5, 0.95)
    if rng.random() < 0.6:  # uneven ink
        blot = cv2.resize(rng.uniform(0.25, 1.0, size=(6, 6)).astype(np.float32), (side, side))
        mask = mask * blot
    if rng.random() < 0.3:  # worn stamp: ink missing in specks
        mask = mask * (rng.random(mask.shape) > rng.uniform(0.1, 0.4))
    x0, y0 = cx - side // 2, cy - side // 2
    px0, py0, px1, py1 = max(0, x0), max(0, y0), min(w, x0 + side), min(h, y0 + side)
    if px1 <= px0 or py1 <= py0:
        return None
    full = np.nonzero(mask > 0.05)
    if len(full[0]) == 0:
        return None
    part = mask[py0 - y0:py1 - y0, px0 - x0:px1 - x0]
    ys, xs = np.nonzero(part > 0.05)
    if len(ys) == 0:
        return None
    whole_area = (full[0].max() - full[0].min() + 1) * (full[1].max() - full[1].min() + 1)
    box = (px0 + int(xs.min()), py0 + int(ys.min()), px0 + int(xs.max()) + 1, py0 + int(ys.max()) + 1)
    arr = np.asarray(page.img).astype(np.float32)
    region = arr[py0:py1, px0:px1]
    a = (part * strength)[..., None]
    col = np.array(seal_ink(rng), np.float32)
    arr[py0:py1, px0:px1] = region * (1 - a) + (region * col / 255.0) * a
    page.img = Image.fromarray(arr.clip(0, 255).astype(np.uint8))
    page.draw = ImageDraw.Draw(page.img)
    if (box[2] - box[0]) * (box[3] - box[1]) < VISIBLE_SHARE * whole_area:
        return None  # mostly off the page: neither a seal to find nor a negative to learn from
    page.stamps.append(box)
    return box


def _colour_map(page, rng, x0, y0, x1, y1):
    """A coloured map: tinted land and water, red and blue roads and rivers, names."""
    w, h = x1 - x0, y1 - y0
    small = rng.integers(0, 4, size=(max(2, h // 40), max(2, w // 40)))
    tints = np.array([[200, 225, 180], [235, 225, 170], [180, 205, 235], [235, 200, 200]], np.uint8)
    pic = cv2.resize(tints[small], (w, h), interpolation=cv2.INTER_NEAREST)
    pic = cv2.GaussianBlur(pic, (0, 0), max(1.0, w / 150))
    img = Image.fromarray(pic)
    d = ImageDraw.Draw(img)
    for _ in range(int(rng.integers(3, 12))):
        pts = np.cumsum(rng.normal(0, w / 15, size=(int(rng.integers(4, 15)), 2)), axis=0) + rng.uniform(0, 1, 2) * (w, h)
        colour = [(200, 40, 40), (40, 60, 190), (60, 40, 30)][int(rng.integers(3))]
        d.line([tuple(p) for p in pts], fill=colour, width=max(1, int(w / 200 * rng.uniform(0.5, 2))))
    for _ in range(int(rng.integers(2, 10))):  # towns: small circles, some red
        px, py = rng.uniform(0, w), rng.uniform(0, h)
        s = max(2, int(w / 100 * rng.uniform(0.5, 2)))
        colour = (190, 30, 30) if rng.random() < 0.5 else (30, 30, 30)
        d.ellipse((px - s, py - s, px + s, py + s), outline=colour, width=max(1, s // 3))
        f = pagegen.font(rng.choice(pagegen.LATIN_FONTS), max(6, int(w / 50)))
        d.text((px + s * 2, py - s), pagegen.word(rng).capitalize(), fill=colour, font=f)
    page.img.paste(img, (x0, y0))


def _cartouche(page, rng, x0, y0, x1, y1):
    """An engraved oval frame with hatching inside, as on title pages."""
    d = page.draw
    ink = tuple(int(v) for v in rng.integers(20, 90, 3))
    lw = max(1, int((x1 - x0) / 100))
    d.ellipse((x0, y0, x1, y1), outline=ink, width=lw * 3)
    d.ellipse((x0 + lw * 5, y0 + lw * 5, x1 - lw * 5, y1 - lw * 5), outline=ink, width=lw)
    step = max(3, int((x1 - x0) / rng.uniform(30, 80)))
    cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - lw * 6, (y1 - y0) / 2 - lw * 6
    for y in range(int(cy - ry), int(cy + ry), step):
        t = (y - cy) / ry
        half = rx * math.sqrt(max(0.0, 1 - t * t)) * rng.uniform(0.5, 1.0)
        d.line([(cx - half, y + rng.normal(0, step / 3)), (cx + half, y + rng.normal(0, step / 3))], fill=ink, width=1)


def _finger(page, rng):
    """The skin-coloured finger of whoever held the book open, at a page edge."""
    w, h = page.w, page.h
    skin = (int(rng.integers(200, 245)), int(rng.integers(90, 170)), int(rng.integers(100, 170)))
    r = w * rng.uniform(0.04, 0.08)
    ex, ey = (rng.choice([0, w]), rng.uniform(0, h)) if rng.random() < 0.6 else (rng.uniform(0, w), rng.choice([0, h]))
    page.draw.ellipse((ex - r, ey - r * 2, ex + r, ey + r * 2), fill=skin)


def colour_negatives(page, rng):
    """Coloured content that is no seal, drawn over or beside the text."""
    w, h = page.w, page.h
    for _ in range(int(rng.integers(1, 3))):
        what = rng.choice(["map", "cartouche", "picture", "title", "initial", "finger"],
                          p=[0.2, 0.15, 0.15, 0.2, 0.15, 0.15])
        if what in ("map", "cartouche", "picture"):
            bw = int(w * rng.uniform(0.3, 0.8))
            bh = int(bw * rng.uniform(0.6, 1.3))
            bh = min(bh, h - 2)
            x0 = int(rng.uniform(0, w - bw))
            y0 = int(rng.uniform(0, h - bh))
            if what == "map":
                _colour_map(page, rng, x0, y0, x0 + bw, y0 + bh)
            elif what == "cartouche":
                _cartouche(page, rng, x0, y0, x0 + bw, y0 + bh)
            else:
                page.picture(x0, y0, x0 + bw, y0 + bh)
                page.ink_boxes.pop()
        elif what == "title":  # a large red title line
            red = (int(rng.integers(150, 230)), int(rng.integers(10, 60)), int(rng.integers(10, 60)))
            size = max(10, int(w / 1000 * rng.uniform(30, 80)))
            f = pagegen.font(rng.choice(pagegen.LATIN_FONTS), size)
            text = pagegen.latin_line(rng, int(rng.integers(4, 20))).upper()
            page.draw.text((int(rng.uniform(0.02, 0.4) * w), int(rng.uniform(0.02, 0.9) * h)), text, fill=red, font=f)
        elif what == "initial":  # a large red or blue initial, sometimes a round letter in a frame
            colour = (int(rng.integers(150, 230)), 30, 40) if rng.random() < 0.7 else (40, 60, 170)
            size = max(12, int(w / 1000 * rng.uniform(60, 160)))
            f = pagegen.font(rng.choice(pagegen.LATIN_FONTS), size)
            x, y = int(rng.uniform(0.05, 0.8) * w), int(rng.uniform(0.05, 0.85) * h)
            page.draw.text((x, y), str(rng.choice(list("OQCGDSABP"))), fill=colour, font=f)
            if rng.random() < 0.3:
                page.draw.rectangle((x - size // 8, y, x + size, y + int(size * 1.2)), outline=colour, width=max(1, size // 20))
        else:
            _finger(page, rng)

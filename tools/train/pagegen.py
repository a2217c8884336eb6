"""Labelled synthetic pages for training the recognition networks.

A page is drawn at a chosen resolution with text blocks in many fonts and sizes, one or two
columns, headings, tables, pictures, stamps over text, a printed page number in a corner,
toned paper, scanner borders, skew, blur, noise and bit-depth losses. Each page comes with its
ground truth: the body box, margin objects, stamp boxes, the page-number box and the page type.
Every random choice comes from the numpy Generator passed in, so a seed fixes the page.
"""

import glob
import math
import os

import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont

# Page types, as the image-type classifier answers them.
ORDINARY, TABLE, CERTIFICATE, DRAWING, OTHER = range(5)

_FONT_GLOBS = [
    "/usr/share/fonts/truetype/dejavu/DejaVu*.ttf",
    "/usr/share/fonts/truetype/liberation/Liberation*.ttf",
    "/usr/share/fonts/truetype/freefont/Free*.ttf",
    "/usr/share/fonts/opentype/urw-base35/*.otf",
]
_SKIP = ("Math", "Symbol", "D050000L", "ExtraLight")
LATIN_FONTS = sorted(f for g in _FONT_GLOBS for f in glob.glob(g) if not any(s in f for s in _SKIP))
CJK_FONTS = sorted(glob.glob("/usr/share/fonts/truetype/wqy/*.ttc"))
# Old and book faces (Debian's font packages; see README.md): Garamond, Baskerville, Caslon-like and
# Century romans, 15th-century gothic and proto-roman types, a blackletter. Grouped by family so
# that a family with many weights is not drawn more often than one with a single face.
_OLD_FONT_GLOBS = [
    "/usr/share/fonts/opentype/ebgaramond/*.otf",
    "/usr/share/fonts/opentype/junicode/*.otf",
    "/usr/share/fonts/opentype/linux-libertine/LinLibertine_*.otf",
    "/usr/share/fonts/truetype/fonts-oldstandard/*.ttf",
    "/usr/share/fonts/opentype/sortsmill/*.otf",
    "/usr/share/fonts/truetype/cardo/*.ttf",
    "/usr/share/fonts/opentype/gotico-antiqua/*.otf",
    "/usr/share/fonts/truetype/blankenburg/*.ttf",
    "/usr/share/fonts/truetype/adf/Baskervald*.otf",
    "/usr/share/fonts/truetype/gentium/*.ttf",
    "/usr/share/fonts/truetype/fonts-century-catalogue/*.ttf",
    "/usr/share/fonts/opentype/urw-base35/[CP]0[0-9][0-9]-*.otf",
    "/usr/share/fonts/opentype/urw-base35/URWBookman-*.otf",
]
OLD_FONT_FAMILIES = [fs for fs in (sorted(f for f in glob.glob(g) if "Initials" not in f) for g in _OLD_FONT_GLOBS)
                     if fs]
_font_cache = {}

SYLLABLES = ("ta ke mi ro an el us or in de la ve con tra per ment tion ble ing ous pre pro com sub "
             "ar is on at es en ti al ri ca no ma le se ne").split()
STAMP_COLOURS = [(40, 40, 200), (30, 20, 170), (150, 40, 120), (170, 60, 40), (60, 60, 60), (20, 90, 200)]


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def word(rng):
    return "".join(rng.choice(SYLLABLES) for _ in range(rng.integers(1, 4)))


def latin_line(rng, chars):
    words, n = [], 0
    while n < chars:
        w = word(rng)
        if rng.random() < 0.08:
            w = w.capitalize()
        if rng.random() < 0.05:
            w = str(rng.integers(1, 2000))
        words.append(w)
        n += len(w) + 1
    return " ".join(words)


def cjk_line(rng, chars):
    return "".join(chr(int(c)) for c in rng.integers(0x4E00, 0x9FA5, size=max(1, chars)))


class Page:
    """One page under construction: a PIL RGB canvas plus its ground truth."""

    def __init__(self, rng, width, height, paper, latin_fonts=None):
        self.rng = rng
        self.latin_fonts = latin_fonts if latin_fonts else LATIN_FONTS
        self.w, self.h = width, height
        self.img = Image.new("RGB", (width, height), paper)
        self.draw = ImageDraw.Draw(self.img)
        self.ink_boxes = []      # every content box (for the body)
        self.margin = []         # class 2 boxes: objects in the margins
        self.stamps = []
        self.number = None
        self.type = ORDINARY

    def hershey_block(self, x0, y0, x1, y1, size, ink):
        """Lines in OpenCV's stroke fonts (the fonts of the project's drawn test pages)."""
        rng = self.rng
        face = int(rng.choice([cv2.FONT_HERSHEY_SIMPLEX, cv2.FONT_HERSHEY_DUPLEX, cv2.FONT_HERSHEY_COMPLEX,
                               cv2.FONT_HERSHEY_TRIPLEX, cv2.FONT_HERSHEY_PLAIN]))
        scale = cv2.getFontScaleFromHeight(face, max(6, int(size * 0.75)))
        thick = max(1, int(round(size / 14 * rng.uniform(0.7, 1.4))))
        arr = np.asarray(self.img).copy()
        lead = int(size * rng.uniform(1.3, 1.9))
        y = y0 + size
        bx0, by0, bx1, by1 = 1 << 30, 1 << 30, -1, -1
        while y <= y1:
            width = x1 - x0 if rng.random() > 0.12 else int((x1 - x0) * rng.uniform(0.3, 0.9))
            text = latin_line(rng, max(1, int(width / (size * 0.55))))
            while len(text) > 1 and cv2.getTextSize(text, face, scale, thick)[0][0] > width:
                text = text[: int(len(text) * 0.9)]
            (tw, th), base = cv2.getTextSize(text, face, scale, thick)
            cv2.putText(arr, text, (x0, y), face, scale, ink, thick, cv2.LINE_AA)
            bx0, by0, bx1, by1 = min(bx0, x0), min(by0, y - th), max(bx1, x0 + tw), max(by1, y + base)
            y += lead
        self.img = Image.fromarray(arr)
        self.draw = ImageDraw.Draw(self.img)
        if bx1 < 0:
            return None
        self.ink_boxes.append((bx0, by0, bx1, by1))
        return (bx0, by0, bx1, by1)

    def text_block(self, x0, y0, x1, y1, size, cjk, ink, align_lines=True):
        """Fills a box with lines of text; returns the box actually inked (or None)."""
        rng = self.rng
        if not cjk and rng.random() < 0.2:
            return self.hershey_block(x0, y0, x1, y1, size, ink)
        path = rng.choice(CJK_FONTS) if cjk and CJK_FONTS else rng.choice(self.latin_fonts)
        f = font(path, size)
        lead = int(size * rng.uniform(1.15, 1.8))
        y = y0
        bx0, by0, bx1, by1 = 1 << 30, 1 << 30, -1, -1
        while y + size <= y1:
            width = x1 - x0
            if rng.random() < 0.12:
                width = int(width * rng.uniform(0.3, 0.9))  # paragraph end
            chars = max(1, int(width / (size * (1.0 if cjk else 0.5))))
            text = cjk_line(rng, chars) if cjk else latin_line(rng, chars)
            # cut to the box width
            while len(text) > 1 and self.draw.textlength(text, font=f) > width:
                text = text[: int(len(text) * 0.9)]
            self.draw.text((x0, y), text, fill=ink, font=f)
            l, t, r, b = self.draw.textbbox((x0, y), text, font=f)
            bx0, by0, bx1, by1 = min(bx0, l), min(by0, t), max(bx1, r), max(by1, b)
            y += lead
            if rng.random() < 0.1:
                y += lead // 2
        if bx1 < 0:
            return None
        box = (bx0, by0, bx1, by1)
        self.ink_boxes.append(box)
        return box

    def table(self, x0, y0, x1, y1, size, cjk, ink):
        rng = self.rng
        rows = int(rng.integers(3, 14))
        cols = int(rng.integers(2, 7))
        ys = np.linspace(y0, y1, rows + 1).astype(int)
        xs = np.sort(rng.uniform(x0, x1, cols - 1)).astype(int).tolist()
        xs = [x0] + xs + [x1]
        lw = int(rng.integers(1, 4))
        for y in ys:
            self.draw.line([(x0, y), (x1, y)], fill=ink, width=lw)
        for x in xs:
            self.draw.line([(x, y0), (x, y1)], fill=ink, width=lw)
        for r in range(rows):
            for c in range(cols):
                if rng.random() < 0.2:
                    continue
                cx0, cx1 = xs[c] + 4, xs[c + 1] - 4
                cy0 = ys[r] + 3
                s = min(size, max(6, (ys[r + 1] - ys[r]) - 6))
                if cx1 - cx0 > s:
                    f = font(rng.choice(CJK_FONTS if cjk else LATIN_FONTS), s)
                    n = max(1, int((cx1 - cx0) / (s * (1.0 if cjk else 0.55))))
                    n = int(rng.integers(1, n + 1))
                    t = cjk_line(rng, n) if cjk else latin_line(rng, n)[:n]
                    self.draw.text((cx0, cy0), t, fill=ink, font=f)
        self.ink_boxes.append((x0, y0, x1, y1))

    def picture(self, x0, y0, x1, y1):
        rng = self.rng
        w, h = x1 - x0, y1 - y0
        if w < 4 or h < 4:
            return
        small = rng.integers(0, 255, size=(max(2, h // 16), max(2, w // 16), 3)).astype(np.uint8)
        pic = cv2.resize(small, (w, h), interpolation=cv2.INTER_CUBIC)
        if rng.random() < 0.5:
            pic = cv2.cvtColor(cv2.cvtColor(pic, cv2.COLOR_RGB2GRAY), cv2.COLOR_GRAY2RGB)
        if rng.random() < 0.3:  # halftone
            g = cv2.cvtColor(pic, cv2.COLOR_RGB2GRAY)
            yy, xx = np.mgrid[0:h, 0:w]
            screen = (np.sin(xx * 0.8) * np.sin(yy * 0.8) * 127 + 128)
            pic = np.where(g[..., None] > screen[..., None], 255, 0).astype(np.uint8).repeat(3, 2)
        self.img.paste(Image.fromarray(pic), (x0, y0))
        self.ink_boxes.append((x0, y0, x1, y1))

    def stamp(self, cx, cy, r, colour):
        """A seal: circle, ellipse, square or rounded box, with a ring of text and a star."""
        rng = self.rng
        layer = Image.new("L", (self.w, self.h), 0)
        d = ImageDraw.Draw(layer)
        shape = rng.integers(0, 4)
        lw = max(2, int(r * rng.uniform(0.04, 0.09)))
        if shape == 0:
            box = (cx - r, cy - r, cx + r, cy + r)
            d.ellipse(box, outline=255, width=lw)
        elif shape == 1:
            ry = int(r * rng.uniform(0.55, 0.8))
            box = (cx - r, cy - ry, cx + r, cy + ry)
            d.ellipse(box, outline=255, width=lw)
        elif shape == 2:
            box = (cx - r, cy - r, cx + r, cy + r)
            d.rectangle(box, outline=255, width=lw)
        else:
            ry = int(r * rng.uniform(0.4, 0.7))
            box = (cx - r, cy - ry, cx + r, cy + ry)
            d.rounded_rectangle(box, radius=max(2, r // 5), outline=255, width=lw)
        if rng.random() < 0.7 and r > 14:
            f = font(rng.choice(CJK_FONTS) if CJK_FONTS and rng.random() < 0.6 else rng.choice(LATIN_FONTS),
                     max(6, int(r * 0.28)))
            n = int(rng.integers(4, 12))
            for i in range(n):
                a = math.pi * (1.1 + 0.8 * i / max(1, n - 1))
                px, py = cx + 0.68 * r * math.cos(a), cy + 0.68 * r * math.sin(a) * (box[3] - box[1]) / (2 * r)
                ch = chr(int(rng.integers(0x4E00, 0x9FA5))) if CJK_FONTS else chr(int(rng.integers(65, 91)))
                d.text((px - r * 0.12, py - r * 0.14), ch, fill=255, font=f)
        if rng.random() < 0.6:
            s = r * 0.3
            pts = [(cx + s * math.cos(math.pi / 2 + k * 4 * math.pi / 5), cy - s * math.sin(math.pi / 2 + k * 4 * math.pi / 5))
                   for k in range(5)]
            d.polygon(pts, fill=255)
        mask = np.asarray(layer).astype(np.float32) / 255.0
        strength = rng.uniform(0.55, 0.95)
        if rng.random() < 0.5:  # uneven ink
            blot = cv2.resize(rng.uniform(0.3, 1.0, size=(8, 8)).astype(np.float32), (self.w, self.h))
            mask = mask * blot
        arr = np.asarray(self.img).astype(np.float32)
        col = np.array(colour, np.float32)
        a = (mask * strength)[..., None]
        # Stamps are inks: they darken what lies under them (multiply).
        arr = arr * (1 - a) + (arr * col / 255.0) * a
        self.img = Image.fromarray(arr.clip(0, 255).astype(np.uint8))
        self.draw = ImageDraw.Draw(self.img)
        self.stamps.append(tuple(int(v) for v in box))

    def page_number(self, corner, size, ink, margin):
        rng = self.rng
        n = int(rng.integers(1, 999))
        fmt = rng.integers(0, 4)
        text = str(n) if fmt < 2 else (f"- {n} -" if fmt == 2 else f"{n}")
        f = font(rng.choice(LATIN_FONTS), size)
        tw = self.draw.textlength(text, font=f)
        mx = int(self.w * rng.uniform(0.04, 0.1))
        my = int(self.h * rng.uniform(0.03, 0.07))
        x = mx if corner in ("bl", "tl") else int(self.w - mx - tw)
        y = my if corner in ("tl", "tr") else int(self.h - my - size)
        self.draw.text((x, y), text, fill=ink, font=f)
        box = self.draw.textbbox((x, y), text, font=f)
        self.number = box
        self.margin.append(box)
        return box


def paper_colour(rng):
    if rng.random() < 0.55:
        v = int(rng.integers(235, 256))
        return (v, v, v)
    base = rng.uniform(200, 250)
    return (int(base), int(base * rng.uniform(0.93, 1.0)), int(base * rng.uniform(0.78, 0.96)))


def ink_colour(rng, paper):
    v = int(rng.integers(0, 70))
    if rng.random() < 0.1:
        return (int(rng.integers(120, 200)), 20, 20)  # red print
    return (v, v, v)


def compose(rng, width, height, kind=None, cjk=None, latin_fonts=None, text_scale=1.0):
    """Draws a page; kind forces a page type, cjk the script (None: drawn from a mix).

    latin_fonts replaces the Latin faces of the text blocks; text_scale multiplies the text size."""
    page = Page(rng, width, height, paper_colour(rng), latin_fonts)
    if kind is None:
        kind = int(rng.choice(5, p=[0.5, 0.15, 0.1, 0.1, 0.15]))
    page.type = kind
    ink = ink_colour(rng, None)
    if cjk is None:
        cjk = rng.random() < 0.4
    scale = width / 1000.0
    size = max(7, int(rng.uniform(11, 26) * scale * text_scale))
    ml, mr = int(width * rng.uniform(0.06, 0.16)), int(width * rng.uniform(0.06, 0.16))
    mt, mb = int(height * rng.uniform(0.06, 0.14)), int(height * rng.uniform(0.06, 0.14))
    x0, x1, y0, y1 = ml, width - mr, mt, height - mb

    if kind == ORDINARY:
        y = y0
        if rng.random() < 0.6:  # heading
            hs = int(size * rng.uniform(1.4, 2.5))
            hw = int((x1 - x0) * rng.uniform(0.3, 0.8))
            hx = x0 + (x1 - x0 - hw) // 2 if rng.random() < 0.5 else x0
            page.text_block(hx, y, hx + hw, y + int(hs * 1.3), hs, cjk, ink)
            y += int(hs * 2.0)
        cols = 2 if rng.random() < 0.3 else 1
        gap = int(width * 0.04)
        cw = (x1 - x0 - gap * (cols - 1)) // cols
        for c in range(cols):
            cx = x0 + c * (cw + gap)
            yy = y
            while yy < y1 - size * 2:
                if rng.random() < 0.15 and y1 - yy > height * 0.2:
                    ph = int(height * rng.uniform(0.1, 0.25))
                    pw = int(cw * rng.uniform(0.4, 1.0))
                    page.picture(cx, yy, cx + pw, min(y1, yy + ph))
                    yy += ph + size
                    continue
                bh = int(min(y1 - yy, height * rng.uniform(0.08, 0.4)))
                page.text_block(cx, yy, cx + cw, yy + bh, size, cjk, ink)
                yy += bh + int(size * rng.uniform(0.5, 2.0))
    elif kind == TABLE:
        y = y0
        if rng.random() < 0.7:
            hs = int(size * rng.uniform(1.2, 2.0))
            page.text_block(x0 + (x1 - x0) // 4, y, x1 - (x1 - x0) // 4, y + int(hs * 1.3), hs, cjk, ink)
            y += int(hs * 2.2)
        th = int((y1 - y) * rng.uniform(0.5, 1.0))
        page.table(x0, y, x1, y + th, max(7, int(size * 0.8)), cjk, ink)
        if y1 - (y + th) > size * 3:
            page.text_block(x0, y + th + size, x1, y1, size, cjk, ink)
    elif kind == CERTIFICATE:
        # Ornamental double frame, large centred title, a few lines, seal near the bottom.
        bw = int(width * rng.uniform(0.03, 0.07))
        col = ink if rng.random() < 0.5 else tuple(int(v) for v in rng.integers(60, 200, 3))
        page.draw.rectangle((bw, bw, width - bw, height - bw), outline=col, width=max(2, int(4 * scale)))
        page.draw.rectangle((bw + 8 * scale, bw + 8 * scale, width - bw - 8 * scale, height - bw - 8 * scale),
                            outline=col, width=max(1, int(2 * scale)))
        ts = int(size * rng.uniform(2.2, 3.5))
        tw = int((x1 - x0) * rng.uniform(0.3, 0.6))
        page.text_block((width - tw) // 2, int(height * 0.15), (width + tw) // 2, int(height * 0.15) + int(ts * 1.4),
                        ts, cjk, ink)
        page.text_block(x0 + int(width * 0.05), int(height * 0.3), x1 - int(width * 0.05), int(height * 0.6),
                        int(size * 1.2), cjk, ink)
        page.ink_boxes.append((bw, bw, width - bw, height - bw))
    elif kind == DRAWING:
        # Technical drawing: lines, circles, dimension lines, title block in the lower right.
        lw = max(1, int(scale * rng.uniform(1, 3)))
        page.draw.rectangle((int(width * 0.03), int(height * 0.03), int(width * 0.97), int(height * 0.97)),
                            outline=ink, width=lw + 1)
        for _ in range(int(rng.integers(15, 60))):
            a, b = rng.uniform(0.08, 0.92, 2), rng.uniform(0.08, 0.92, 2)
            if rng.random() < 0.5:
                b = a + (rng.uniform(-0.3, 0.3), 0) if rng.random() < 0.5 else a + (0, rng.uniform(-0.3, 0.3))
            page.draw.line([(a[0] * width, a[1] * height), (b[0] * width, b[1] * height)], fill=ink, width=lw)
        for _ in range(int(rng.integers(2, 12))):
            c = rng.uniform(0.15, 0.85, 2)
            r = rng.uniform(0.01, 0.12) * width
            page.draw.ellipse((c[0] * width - r, c[1] * height - r, c[0] * width + r, c[1] * height + r),
                              outline=ink, width=lw)
        tb = (int(width * 0.55), int(height * 0.82), int(width * 0.96), int(height * 0.96))
        page.table(*tb, max(7, int(size * 0.6)), cjk, ink)
        page.ink_boxes.append((int(width * 0.03), int(height * 0.03), int(width * 0.97), int(height * 0.97)))
    else:
        # Other: a large picture, a photo page, a handwritten-like sketch or a near-blank sheet.
        sub = rng.integers(0, 3)
        if sub == 0:
            page.picture(x0, y0, x1, int(y0 + (y1 - y0) * rng.uniform(0.5, 1.0)))
        elif sub == 1:
            for _ in range(int(rng.integers(2, 6))):
                px, py = int(rng.uniform(x0, x1 * 0.7)), int(rng.uniform(y0, y1 * 0.7))
                page.picture(px, py, min(x1, px + int(width * rng.uniform(0.15, 0.4))),
                             min(y1, py + int(height * rng.uniform(0.1, 0.3))))
        else:
            pts = np.cumsum(rng.normal(0, 8 * scale, size=(200, 2)), axis=0) + (width / 2, height / 2)
            page.draw.line([tuple(p) for p in pts], fill=ink, width=max(1, int(2 * scale)))
            page.ink_boxes.append((int(pts[:, 0].min()), int(pts[:, 1].min()), int(pts[:, 0].max()),
                                   int(pts[:, 1].max())))
    # margin objects: running head, marginal note
    if kind in (ORDINARY, TABLE) and rng.random() < 0.35:
        hs = max(7, int(size * 0.8))
        box = page.text_block(x0, max(2, mt // 3), x0 + int((x1 - x0) * rng.uniform(0.2, 0.6)), mt // 3 + hs * 2,
                              hs, cjk, ink)
        if box:
            page.ink_boxes.pop()
            page.margin.append(box)
    if kind == ORDINARY and rng.random() < 0.15 and ml > 40 * scale:
        hs = max(7, int(size * 0.7))
        box = page.text_block(int(ml * 0.15), int(height * rng.uniform(0.2, 0.6)), int(ml * 0.85),
                              int(height * rng.uniform(0.65, 0.8)), hs, cjk, ink)
        if box:
            page.ink_boxes.pop()
            page.margin.append(box)
    return page


def body_box(page):
    if not page.ink_boxes:
        return None
    b = np.array(page.ink_boxes)
    return (int(b[:, 0].min()), int(b[:, 1].min()), int(b[:, 2].max()), int(b[:, 3].max()))


def degrade(rng, img, allow_skew=True):
    """Scanner and camera defects; returns a uint8 BGR image of the same size."""
    a = np.asarray(img)[..., ::-1].copy()  # RGB -> BGR
    h, w = a.shape[:2]
    if allow_skew and rng.random() < 0.5:
        ang = rng.normal(0, 1.2)
        m = cv2.getRotationMatrix2D((w / 2, h / 2), ang, 1.0)
        a = cv2.warpAffine(a, m, (w, h), flags=cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)
    if rng.random() < 0.25:  # dark scanner borders
        for side in range(4):
            if rng.random() < 0.4:
                t = int(rng.uniform(0.005, 0.05) * (w if side < 2 else h))
                v = int(rng.integers(0, 80))
                if side == 0:
                    a[:, :t] = v
                elif side == 1:
                    a[:, w - t:] = v
                elif side == 2:
                    a[:t] = v
                else:
                    a[h - t:] = v
    if rng.random() < 0.4:
        k = rng.choice([3, 5])
        a = cv2.GaussianBlur(a, (int(k), int(k)), rng.uniform(0.3, 1.2))
    if rng.random() < 0.5:  # paper and sensor noise
        a = (a.astype(np.int16) + rng.normal(0, rng.uniform(2, 10), size=a.shape)).clip(0, 255).astype(np.uint8)
    if rng.random() < 0.15:  # specks
        for _ in range(int(rng.integers(5, 60))):
            cv2.circle(a, (int(rng.integers(0, w)), int(rng.integers(0, h))), int(rng.integers(1, 3)),
                       (20, 20, 20), -1)
    r = rng.random()
    if r < 0.15:  # 1-bit scan
        g = cv2.cvtColor(a, cv2.COLOR_BGR2GRAY)
        _, b = cv2.threshold(g, 0, 255, cv2.THRESH_BINARY | cv2.THRESH_OTSU)
        a = cv2.cvtColor(b, cv2.COLOR_GRAY2BGR)
    elif r < 0.4:  # grey scan
        a = cv2.cvtColor(cv2.cvtColor(a, cv2.COLOR_BGR2GRAY), cv2.COLOR_GRAY2BGR)
    if rng.random() < 0.3:  # low resolution, then back
        f = rng.uniform(0.35, 0.7)
        small = cv2.resize(a, (max(8, int(w * f)), max(8, int(h * f))), interpolation=cv2.INTER_AREA)
        a = cv2.resize(small, (w, h), interpolation=cv2.INTER_LINEAR)
    if rng.random() < 0.3:
        ok, enc = cv2.imencode(".jpg", a, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(30, 90))])
        a = cv2.imdecode(enc, cv2.IMREAD_COLOR)
    return a


def aged_scan(rng, img):
    """An old book or a dark scan: show-through of the back page, uneven light, paper from cream
    to dark brown and ink from black to grey (down to a contrast of a few dozen grey levels)."""
    a = img.astype(np.float32)
    h, w = a.shape[:2]
    if rng.random() < 0.5:  # the back page's print seen through the leaf: mirrored, faint, soft
        back = cv2.GaussianBlur(a[:, ::-1], (0, 0), rng.uniform(0.8, 2.0))
        back = np.roll(back, (int(rng.integers(-h // 20, h // 20 + 1)), int(rng.integers(-w // 20, w // 20 + 1))),
                       axis=(0, 1))
        alpha = rng.uniform(0.06, 0.22)
        a = np.minimum(a, 255 - alpha * (255 - back))
    # Paper and ink levels per channel: grey in [0, 255] maps onto [ink, paper].
    base = rng.uniform(80, 235)
    paper = np.array([base * rng.uniform(0.7, 0.95), base * rng.uniform(0.88, 1.0), base])  # BGR, warm
    ink = rng.uniform(0, min(70, base - 40)) * np.array([rng.uniform(0.8, 1.0), rng.uniform(0.9, 1.0), 1.0])
    a = ink + (paper - ink) * (a / 255.0)
    if rng.random() < 0.6:  # uneven light: a smooth gradient across the page
        yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
        gx, gy = rng.uniform(-1, 1, 2)
        ramp = (xx / w - 0.5) * gx + (yy / h - 0.5) * gy
        a = a * (1.0 - rng.uniform(0.05, 0.3) * (ramp - ramp.min()) / max(1e-6, float(np.ptp(ramp))))[..., None]
    if rng.random() < 0.4:
        a = a + rng.normal(0, rng.uniform(2, 8), size=a.shape)
    a = np.clip(a, 0, 255).astype(np.uint8)
    if rng.random() < 0.5:
        ok, enc = cv2.imencode(".jpg", a, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(40, 92))])
        a = cv2.imdecode(enc, cv2.IMREAD_COLOR)
    return a


def red_print(page, rng):
    """Red print that is content, not a seal: rubric lines, initials, underlines and marks."""
    w, h = page.w, page.h
    red = (int(rng.integers(140, 230)), int(rng.integers(10, 60)), int(rng.integers(10, 60)))
    for _ in range(int(rng.integers(1, 4))):
        what = rng.integers(0, 4)
        size = max(8, int(w / 1000 * rng.uniform(14, 60)))
        x, y = int(rng.uniform(0.05, 0.7) * w), int(rng.uniform(0.05, 0.9) * h)
        if what == 0:  # a rubric line of text
            f = font(rng.choice(LATIN_FONTS), size)
            page.draw.text((x, y), latin_line(rng, int(rng.integers(4, 30))).upper(), fill=red, font=f)
        elif what == 1:  # a large initial
            f = font(rng.choice(LATIN_FONTS), size * 3)
            page.draw.text((x, y), chr(int(rng.integers(65, 91))), fill=red, font=f)
        elif what == 2:  # a ruled underline or frame line
            page.draw.line([(x, y), (min(w - 1, x + int(w * rng.uniform(0.1, 0.6))), y)], fill=red,
                           width=max(1, size // 8))
        else:  # paragraph marks and a short red word inside the text
            f = font(rng.choice(LATIN_FONTS), size)
            page.draw.text((x, y), str(rng.choice(["\u00b6", "\u00a7", "*", "+"])) + " " + word(rng), fill=red, font=f)


def random_page(rng, width=None, kind=None, stamps=None, number=None, red_text=False, cjk=None, latin_fonts=None,
                text_scale=1.0, decorate=None):
    """A finished page: (BGR image, ground truth dict). red_text adds red print that is no seal;
    latin_fonts and text_scale as for compose; decorate(page, rng), when given, draws on the
    finished page before the scanner's defects."""
    if width is None:
        width = int(rng.uniform(600, 1400))
    aspect = rng.uniform(1.3, 1.5) if rng.random() < 0.85 else rng.uniform(0.65, 0.8)
    height = int(width * aspect)
    page = compose(rng, width, height, kind, cjk, latin_fonts, text_scale)
    if number is None:
        number = rng.random() < 0.5
    if number and page.type in (ORDINARY, TABLE, OTHER):
        corner = rng.choice(["br", "bl", "tl", "tr"], p=[0.45, 0.3, 0.1, 0.15])
        page.page_number(str(corner), max(8, int(width / 1000 * rng.uniform(12, 24))), (20, 20, 20), None)
    if stamps is None:
        stamps = int(rng.choice(4, p=[0.5, 0.3, 0.15, 0.05]))
    if red_text:
        red_print(page, rng)
    for _ in range(stamps):
        r = int(width * rng.uniform(0.05, 0.13))
        cx = int(rng.uniform(r + 2, width - r - 2))
        cy = int(rng.uniform(r + 2, height - r - 2))
        colour = STAMP_COLOURS[int(rng.integers(len(STAMP_COLOURS)))]
        page.stamp(cx, cy, r, tuple(colour[::-1]))  # stored BGR tuple -> RGB for PIL
    if decorate is not None:
        decorate(page, rng)
    img = degrade(rng, page.img, allow_skew=False)
    truth = {"type": page.type, "body": body_box(page), "margin": page.margin, "stamps": page.stamps,
             "number": page.number, "size": (width, height)}
    return img, truth


if __name__ == "__main__":
    import sys
    rng = np.random.default_rng(int(sys.argv[1]) if len(sys.argv) > 1 else 0)
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/pagegen"
    os.makedirs(out, exist_ok=True)
    for i in range(8):
        img, t = random_page(rng)
        for b in ([t["body"]] if t["body"] else []) + t["stamps"] + ([t["number"]] if t["number"] else []):
            cv2.rectangle(img, (int(b[0]), int(b[1])), (int(b[2]), int(b[3])), (0, 200, 0), 2)
        cv2.imwrite(f"{out}/page{i}_type{t['type']}.png", img)
        print(i, t)

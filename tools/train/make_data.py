"""Generates a training or held-out set for one network into an .npz file.

    /usr/bin/python3 make_data.py NETWORK SPLIT COUNT OUT.npz [WORKERS [FIRST]]

FIRST skips that many seeds of the split, so a large set can be made in parts.

NETWORK: rotation | pagenumber | pagetype | mainbody | stamp. SPLIT: train or held (different seeds).
"""

import multiprocessing as mp
import os
import sys

import cv2
import numpy as np

import pagegen
import seals
import windows

SEEDS = {"train": 1000, "held": 9000000}


# Rotation pages come at the widths real scans arrive in (75 dpi title pages to 300 dpi A4),
# drawn at that size so that the letters are as sharp as a scanner leaves them before the
# recogniser scales its window down.
ROTATION_WIDTHS = (700, 2600)
ROTATION_TRAIN_CROP = 256  # training crop of each 512 window (the network is convolutional)
ROTATION_MIN_INK = 0.01    # share of dark pixels a training crop needs to show any text
ROTATION_MAX_INK = 0.35    # more is rather a picture, a halftone or a scanner border
ROTATION_CJK_SHARE = float(os.environ.get("ROTATION_CJK_SHARE", "0.25"))  # pages in Chinese
# "plain": pages as the other networks see them. "aged": pages as old books and archive scans come:
# half of them in old faces (romans of the 16th-19th centuries, gothic types, blackletter), text
# up to three times larger relative to the page (small books, title pages and low-resolution scans
# put 15-40 pixel letters into the recogniser's window, where plain pages put 5-15), and most of
# them on toned or dark paper with show-through and uneven light.
ROTATION_LOOK = os.environ.get("ROTATION_LOOK", "plain")
ROTATION_TEXT_SCALE = (0.8, 3.0)  # aged pages: text size relative to plain pages, log-uniform
ROTATION_OLD_FACE_SHARE = 0.5
ROTATION_AGED_SHARE = 0.7


def rotation_page(seed):
    """One text page turned 0..3 quarter turns: the windows the recogniser would classify.

    Returns (name, window, k) for the upper and lower windows and the whole page of each turn."""
    rng = np.random.default_rng(seed)
    # Text pages only: a page without text has no orientation to learn from.
    kind = int(rng.choice([pagegen.ORDINARY, pagegen.TABLE, pagegen.CERTIFICATE], p=[0.75, 0.15, 0.1]))
    lo, hi = ROTATION_WIDTHS
    width = int(np.exp(rng.uniform(np.log(lo), np.log(hi))))
    cjk = bool(rng.random() < ROTATION_CJK_SHARE)
    if ROTATION_LOOK == "aged":
        # A generator of its own, so that plain sets stay as they were made.
        look = np.random.default_rng([seed, 1])
        families = pagegen.OLD_FONT_FAMILIES
        fonts = families[int(look.integers(len(families)))] \
            if families and look.random() < ROTATION_OLD_FACE_SHARE else None
        lo, hi = ROTATION_TEXT_SCALE
        scale = float(np.exp(look.uniform(np.log(lo), np.log(hi))))
        img, _ = pagegen.random_page(rng, width=width, kind=kind, cjk=cjk, latin_fonts=fonts, text_scale=scale)
        if look.random() < ROTATION_AGED_SHARE:
            img = pagegen.aged_scan(look, img)
    else:
        img, _ = pagegen.random_page(rng, width=width, kind=kind, cjk=cjk)
    out = []
    for k in range(4):
        regions = windows.rotation_regions(windows.turn(img, k))
        for name in ("upper", "lower", "whole"):
            out.append((name, cv2.cvtColor(windows.rotation_classify_window(regions[name]), cv2.COLOR_BGR2GRAY), k))
    return rng, out


def rotation_sample(seed):
    """Training crops of one page's windows, each showing some ink."""
    rng, windows_ = rotation_page(seed)
    c = ROTATION_TRAIN_CROP
    out = []
    for name, win, k in windows_:
        if name == "whole" and rng.random() < 0.5:
            continue
        best, best_ink = None, -1.0
        for _ in range(4):
            oy, ox = int(rng.integers(0, win.shape[0] - c + 1)), int(rng.integers(0, win.shape[1] - c + 1))
            crop = win[oy:oy + c, ox:ox + c]
            # Ink is what is clearly darker than the paper; on dark aged paper (grey 80-130) a fixed
            # threshold would call the whole crop ink and drop it.
            level = min(128.0, float(np.median(crop)) - 40.0) if ROTATION_LOOK == "aged" else 128
            ink = float(np.mean(crop < level))
            if ink > ROTATION_MAX_INK:  # a picture or a dark border rather than text
                ink = ROTATION_MAX_INK - ink
            if ink > best_ink:
                best, best_ink = crop, ink
        if best_ink >= ROTATION_MIN_INK:
            out.append((np.ascontiguousarray(best), k))
    return out


def rotation_held(seed):
    """Held-out: every window of the page whole, labelled with the page's turn."""
    _, windows_ = rotation_page(seed)
    return [(win, k) for _, win, k in windows_]


def pagetype_sample(seed):
    rng = np.random.default_rng(seed)
    kind = int(rng.integers(5))
    img, truth = pagegen.random_page(rng, width=int(rng.uniform(500, 1000)), kind=kind)
    if rng.random() < 0.5:  # pages arrive turned too
        img = windows.turn(img, int(rng.integers(4)))
    small = cv2.resize(img, (256, 256), interpolation=cv2.INTER_LINEAR)
    return cv2.resize(small, (224, 224), interpolation=cv2.INTER_LINEAR), kind


def pagenumber_samples(seed):
    """Corner ink groups of one page, cut as the page-number search cuts them; class 1 = the number."""
    rng = np.random.default_rng(seed)
    img, truth = pagegen.random_page(rng, width=int(rng.uniform(700, 1400)), number=rng.random() < 0.7,
                                     stamps=int(rng.choice(3, p=[0.7, 0.2, 0.1])))
    rows, cols = img.shape[:2]
    s = max(rows, cols) / 3508.0
    gap = int(round(17 * s + 3))
    grey = cv2.cvtColor(img, cv2.COLOR_BGR2GRAY)
    out = []
    corners = [(int(cols * 0.8), int(rows * 0.85), cols - 1, rows - 1), (0, int(rows * 0.85), int(cols * 0.2), rows - 1),
               (0, 0, int(cols * 0.15), int(rows * 0.15)), (int(cols * 0.85), 0, cols - 1, int(rows * 0.15))]
    number = truth["number"]
    for x0, y0, x1, y1 in corners:
        region = grey[y0:y1, x0:x1]
        if region.size == 0:
            continue
        _, ink = cv2.threshold(region, 0, 255, cv2.THRESH_BINARY_INV | cv2.THRESH_OTSU)
        group = cv2.dilate(ink, np.ones((1, 2 * gap - 1), np.uint8))
        n, _, stats, _ = cv2.connectedComponentsWithStats(group, connectivity=8)
        for i in range(1, n):
            x, y, w, h, area = stats[i]
            inked = int(np.count_nonzero(ink[y:y + h, x:x + w]))
            if area > 20000 or inked < 80 * s or inked > 5000 * s or w / h < 0.3 or h > 170 * s or w < 10 * s \
                    or w > 220 * s or (w / h > 8 and h > 20):
                continue
            box = (x0 + x, y0 + y, x0 + x + w, y0 + y + h)
            label = 0
            if number is not None:
                ix = max(0, min(box[2], number[2]) - max(box[0], number[0]))
                iy = max(0, min(box[3], number[3]) - max(box[1], number[1]))
                inter = ix * iy
                union = (box[2] - box[0]) * (box[3] - box[1]) + (number[2] - number[0]) * (number[3] - number[1]) - inter
                label = 1 if inter / max(1, union) > 0.5 else 0
            crop = img[box[1]:box[3], box[0]:box[2]]
            out.append((cv2.resize(crop, (96, 96), interpolation=cv2.INTER_LINEAR), label))
    return out


def stamp_decoration(page, rng):
    """Seals of every form over the page; on half the pages coloured content that is no seal."""
    if rng.random() < 0.5:
        seals.colour_negatives(page, rng)
    for _ in range(int(rng.choice(4, p=[0.25, 0.45, 0.2, 0.1]))):
        seals.draw_seal(page, rng)


def detector_sample(seed, width, height, classes):
    rng = np.random.default_rng(seed)
    if classes == "stamp":
        img, truth = pagegen.random_page(rng, width=int(rng.uniform(600, 1300)), stamps=0,
                                         red_text=rng.random() < 0.4, decorate=stamp_decoration)
        boxes = [(1,) + tuple(b) for b in truth["stamps"]]
    else:
        img, truth = pagegen.random_page(rng, width=int(rng.uniform(600, 1300)))
        boxes = ([(1,) + tuple(truth["body"])] if truth["body"] else []) + [(2,) + tuple(b) for b in truth["margin"]]
    rows, cols = img.shape[:2]
    small = cv2.resize(img, (width, height), interpolation=cv2.INTER_AREA)
    ok, enc = cv2.imencode(".jpg", small, [cv2.IMWRITE_JPEG_QUALITY, 92])
    norm = np.array([(c, b[0] / cols, b[1] / rows, b[2] / cols, b[3] / rows) for c, *b in boxes],
                    dtype=np.float32).reshape(-1, 5)
    return enc.tobytes(), norm


def mainbody_sample(seed):
    return detector_sample(seed, 600, 600, "mainbody")


def stamp_sample(seed):
    return detector_sample(seed, 600, 820, "stamp")


MAKERS = {"rotation": rotation_sample, "rotation_held": rotation_held, "pagetype": pagetype_sample, "pagenumber": pagenumber_samples,
          "mainbody": mainbody_sample, "stamp": stamp_sample}


def main():
    net, split, count, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    workers = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    first = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    base = SEEDS[split] + {"rotation": 0, "pagenumber": 100000, "pagetype": 200000, "mainbody": 300000,
                           "stamp": 400000}[net] + first
    maker = MAKERS["rotation_held" if net == "rotation" and split == "held" else net]
    with mp.Pool(workers) as pool:
        results = pool.map(maker, range(base, base + count), chunksize=4)
    if net in ("pagenumber", "rotation"):
        results = [r for page in results for r in page]
    if net in ("mainbody", "stamp"):
        x = np.empty(len(results), dtype=object)
        y = np.empty(len(results), dtype=object)
        for i, r in enumerate(results):
            x[i], y[i] = np.frombuffer(r[0], np.uint8), r[1]
        np.savez(out, x=x, y=y)
        print(out, len(x), sum(len(b) for b in y), "boxes")
        return
    x = np.stack([r[0] for r in results])
    y = np.array([r[1] for r in results])
    np.savez(out, x=x, y=y)
    print(out, x.shape, np.bincount(y))


if __name__ == "__main__":
    main()

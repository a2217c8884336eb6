"""The crops each classifier sees, cut exactly as the recognisers cut them."""

import cv2
import numpy as np

ROTATION_SIDE = 512


def rotation_classify_window(image):
    """The rotation classifier's input from a region: shorter side to 512 (area), top-left 512 x 512."""
    rows, cols = image.shape[:2]
    k = max(ROTATION_SIDE / rows, ROTATION_SIDE / cols)
    resized = cv2.resize(image, (max(ROTATION_SIDE, int(round(cols * k))), max(ROTATION_SIDE, int(round(rows * k)))),
                         interpolation=cv2.INTER_AREA)
    return resized[:ROTATION_SIDE, :ROTATION_SIDE]


def rotation_regions(image):
    """The regions the recogniser classifies: upper and lower windows of a large page, else the whole."""
    rows, cols = image.shape[:2]
    if rows * cols < 65536:
        return {"whole": image}
    d, c = cols // 10, rows // 10
    return {"upper": image[c:c + 5 * c, d:d + 8 * d], "lower": image[4 * c:4 * c + 5 * c, d:d + 8 * d],
            "whole": image}


def turn(image, k):
    """The page turned k quarter turns clockwise (rotation class k)."""
    return np.ascontiguousarray(np.rot90(image, -k))

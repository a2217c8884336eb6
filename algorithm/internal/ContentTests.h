#pragma once

// Tests that judge one candidate region of a page: whether its ink stands alone in its
// neighbourhood, whether it dominates a reference region, whether it lies near the page border or
// where page numbers are printed, whether its ink is shaped like a character, and whether OCR
// reads it as text. The layout analysis and the denoisers combine them into their decisions.
//
// Conventions:
//  - A binary image is 8-bit one-channel with ink = 255 and paper = 0; the ink count of a
//    rectangle is its number of ink samples.
//  - Rectangles are (x, y, width, height) in pixels of the image; a rectangle is strictly inside
//    the image when x >= 0, y >= 0, x + width < cols and y + height < rows.
//  - Each test answers false for an empty image and for a rectangle it needs with a
//    non-positive side, unless its comment says otherwise. No test modifies an image.
//  - Every test that counts ink comes twice: on the binary image itself (each call counts the
//    windows it needs) and on an InkIntegral of it, which counts any window in constant time;
//    loops over many regions of one unchanging image build the integral once and use the second
//    form. Both give the same answers.

#include <opencv2/core.hpp>

#include <functional>
#include <string>

#include "internal/InkIntegral.h"

namespace algorithm {

// Bits of the flags of IsInkIsolated: the directions the window grows in.
constexpr int kIsolateVertically = 1;    // by extendY above and below
constexpr int kIsolateHorizontally = 2;  // by extendX left and right

// Whether the ink of R is at least threshold of the ink of its neighbourhood: R grown by extendY
// above and below (flag 1) and by extendX left and right (flag 2), then clipped to the image (a
// window cut at the top or left keeps its extent; only the bottom and right are cut). n is R's
// ink count as the caller knows it. A neighbourhood without ink answers n > 0; an empty clipped
// window answers false.
bool IsInkIsolated(const cv::Mat& binary, const cv::Rect& R, int n, int flags, int extendX, int extendY,
                   float threshold);
bool IsInkIsolated(const InkIntegral& ink, const cv::Rect& R, int n, int flags, int extendX, int extendY,
                   float threshold);

// R against its three-by-three neighbourhood: IsInkIsolated with both flags and R's own width
// and height as the extents. When n <= 0 and R is strictly inside the image, n is counted first.
bool IsRegionIsolated(const cv::Mat& binary, const cv::Rect& R, int n, float threshold);
bool IsRegionIsolated(const InkIntegral& ink, const cv::Rect& R, int n, float threshold);

// Whether R is large against Q (R equals Q; or width share > 0.4 with height share > 0.15, or the
// other way round), or, when Q is strictly inside the image, holds more than threshold of Q's ink
// (n is R's ink count; Q without ink counts as dominated when n > 0).
bool IsDominantInRegion(const cv::Mat& binary, const cv::Rect& R, const cv::Rect& Q, int n, float threshold);
bool IsDominantInRegion(const InkIntegral& ink, const cv::Rect& R, const cv::Rect& Q, int n, float threshold);

// Whether R's centre (integer halves) lies in the outer band of a page of the given size: within
// round(side x band) of an edge, band strictly between 0 and 1. No image needed.
bool IsNearImageBorder(const cv::Rect& R, const cv::Size& imageSize, float band);

// Whether OCR reads R of a grey (or BGR) image as text: R strictly inside the image is cropped,
// framed with 3 white pixels and read as one word. The reading must reach minConfidence and
// hold more than white space. Without strict, a reading above 90 is text whatever it says, and
// so is any letter; digits always count; with acceptThinStrokes so do "i", "I", "|", "?", "l",
// "]" and "q"; without strict, so do "+", "-", "/", "\", "*", "=", "%" and "?".
bool IsTextContent(const cv::Mat& grey, const cv::Rect& R, bool strict, bool acceptThinStrokes,
                   float minConfidence);

// Whether the ink of R (n samples) is not distributed like a character: too elongated, too few
// inked rows or columns, too sparse, or, within the character-like shapes, denser than a glyph
// (sizeFactor > 0.6 allows a density up to 0.6, smaller ones up to 0.7). False for n <= 0.
bool IsNonCharacterShape(const cv::Mat& binary, const cv::Rect& R, int n, float sizeFactor);
bool IsNonCharacterShape(const InkIntegral& ink, const cv::Rect& R, int n, float sizeFactor);

// Whether point P (usually a blob's centroid) sits where page numbers are printed on a page of
// width x height pixels: horizontally in (0.45, 0.55), (0.05, 0.2) or (0.78, 0.98) of the width
// and vertically in (0.88, 0.98) of the height. False when R has a non-positive side or a page
// side is 9 pixels or less.
bool IsAtPageNumPosition(const cv::Rect& R, const cv::Point2d& P, int width, int height);

// The single-word reader behind IsTextContent: reads image (8-bit, grey or BGR) as one word,
// giving its text (UTF-8) and mean confidence (0 to 100); false when it produced no reading.
using SingleWordReader = std::function<bool(const cv::Mat& image, std::string& text, int& confidence)>;

// Puts reader behind IsTextContent for the whole process and returns the one it replaces. The
// library installs its OCR engine's reader when it loads; tests put fixed answers in its place.
// With no reader IsTextContent answers false.
SingleWordReader ReplaceSingleWordReader(SingleWordReader reader);

}  // namespace algorithm

// Rulings are what survives an opening with a long thin rectangle: text strokes are shorter than
// the kernel and vanish, lines longer than it stay whole (the constant border of the opening
// keeps lines that run into the image edge).

#include "layout/detail/TableRulings.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

namespace {

constexpr int kJointWidening = 3;  // pixels across a ruling after widening (1 each side)

cv::Mat Open(const cv::Mat& binary, const cv::Size& kernel) {
    cv::Mat opened;
    cv::morphologyEx(binary, opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, kernel));
    return opened;
}

}  // namespace

void ExtractRulings(const cv::Mat& binary, const RulingParams& params, cv::Mat& lineMask,
                    cv::Mat& jointMask) {
    if (binary.empty() || binary.type() != CV_8UC1) {
        lineMask.release();
        jointMask.release();
        return;
    }
    // std::max keeps each kernel at least one pixel long, so a length of 0 or less gives a 1 x 1
    // kernel and that opening returns binary unchanged.
    const cv::Mat vertical = Open(binary, cv::Size(1, std::max(1, params.verticalLength)));
    const cv::Mat horizontal = Open(binary, cv::Size(std::max(1, params.horizontalLength), 1));
    // cv::add saturates 8-bit values, so a pixel kept by both openings stays 255 instead of
    // wrapping to 254.
    cv::add(vertical, horizontal, lineMask);
    if (params.widenForJoints) {
        cv::Mat wideVertical, wideHorizontal;
        // The vertical rulings grow one pixel up and down, and the horizontal ones one pixel left
        // and right, so a ruling that stops one pixel short of another still overlaps it.
        cv::dilate(vertical, wideVertical,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, kJointWidening)));
        cv::dilate(horizontal, wideHorizontal,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kJointWidening, 1)));
        cv::bitwise_and(wideVertical, wideHorizontal, jointMask);
    } else {
        // Without widening, a crossing is only where both openings kept the same pixel.
        cv::bitwise_and(vertical, horizontal, jointMask);
    }
}

int CountContours(const cv::Mat& image, const cv::Rect& rect) {
    if (image.empty()) return 0;
    // Clipping to the image keeps the region of interest valid; a rect wholly outside leaves no
    // area and counts 0.
    const cv::Rect inside = rect & cv::Rect(0, 0, image.cols, image.rows);
    if (inside.width <= 0 || inside.height <= 0) return 0;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(image(inside), contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    return static_cast<int>(contours.size());
}

void FindTableOutlines(const cv::Mat& lineMask, const cv::Mat& jointMask, const OutlineParams& params,
                       std::vector<cv::Rect>& tables) {
    if (lineMask.empty() || jointMask.empty() || lineMask.type() != CV_8UC1) return;
    std::vector<std::vector<cv::Point>> contours;
    // Only outer borders are taken, so the inner cell contours of a grid never become tables of
    // their own.
    cv::findContours(lineMask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Point> polygon, hull;
    for (const auto& contour : contours) {
        if (cv::contourArea(contour) < params.minContourArea) continue;
        cv::approxPolyDP(contour, polygon, params.polygonTolerance, true);
        const cv::Rect box = cv::boundingRect(polygon);
        if (box.height < params.minHeight) continue;
        cv::convexHull(polygon, hull);
        const double boxArea = static_cast<double>(box.width) * box.height;
        // The zero-area check avoids dividing by zero for a one-pixel-wide box. A 100 x 50 box
        // with a hull area of 4600 fills 0.92 and is kept at 0.9.
        if (boxArea <= 0.0 || cv::contourArea(hull) / boxArea < params.minHullFill) continue;
        if (CountContours(jointMask, box) >= params.minJointContours) tables.push_back(box);
    }
}

}  // namespace algorithm

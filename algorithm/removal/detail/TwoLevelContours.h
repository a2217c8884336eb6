#pragma once

// The contours of a binary image in the two-level order (outer boundaries of the foreground
// regions, each followed by the boundaries of its holes), as cv::findContours lists them with
// RETR_CCOMP and CHAIN_APPROX_SIMPLE, restricted to contours with a point count in a range.
//
// Why not cv::findContours itself: with RETR_CCOMP OpenCV's C tracer looks up the parent of every
// hole in a list of earlier contours sharing its 7-bit label, and on a noisy scan (hundreds of
// thousands of contours) that search takes minutes. The tracer itself is fast, and the order of
// the two-level list follows from the tracing order alone:
//  - every foreground region (8-connected) has one outer boundary, traced before its holes;
//  - RETR_CCOMP puts the outer boundaries in the reverse of their tracing order, each followed
//    by the holes of its own region, again in the reverse of their tracing order.
// So the contours are traced once in list mode, one at a time, keeping only the points of those
// in the point range (the others are dropped as soon as they are counted), and only the
// contours a caller finally chooses are sorted into the two-level order, with a labelling of the
// regions when more than one is chosen. The tests hold the result identical to cv::findContours
// with RETR_CCOMP on random images and generated pages.

#include <opencv2/core.hpp>

#include <cstddef>
#include <vector>

namespace algorithm {

class TwoLevelContours {
public:
    // Traces binary (8-bit one channel, nonzero samples are foreground; not changed, and it must
    // stay unchanged while this object is used) and keeps the contours with minPoints <= point
    // count <= maxPoints.
    TwoLevelContours(const cv::Mat& binary, int minPoints, int maxPoints);

    // The contours kept, in an internal order; indices into this list are what TwoLevelOrder
    // sorts.
    const std::vector<std::vector<cv::Point>>& Contours() const { return contours_; }

    // The chosen indices into Contours(), each once, in the order in which cv::findContours with
    // RETR_CCOMP lists those contours.
    std::vector<size_t> TwoLevelOrder(const std::vector<size_t>& chosen) const;

    // All kept contours in the two-level order.
    std::vector<std::vector<cv::Point>> InTwoLevelOrder() const;

private:
    // Tracing facts of one kept contour.
    struct Traced {
        int order = 0;      // position in tracing order among all contours of the image
        bool hole = false;  // boundary of a hole of its region
        cv::Point start;    // one of its points (a pixel of its region)
    };

    // An outer boundary: tracing position and one pixel of its region.
    struct Outer {
        int order = 0;
        cv::Point start;
    };

    cv::Mat binary_;
    std::vector<std::vector<cv::Point>> contours_;
    std::vector<Traced> traced_;  // parallel to contours_ (empty when the list is already ordered)
    std::vector<Outer> outers_;   // every outer boundary of the image, in tracing order
};

}  // namespace algorithm

#pragma once

// An 8-bit work image with an empty one-pixel frame around it, on which contours are traced in
// place.
//
// cv::findContours first copies its input into a new image one pixel larger on every side (an
// empty frame, so that no contour touches the image border) and traces the copy. For a private
// work image that copy, and the fresh page-sized allocation behind it, is avoidable: the work
// image is written straight into the inside of a framed buffer, and the tracer that
// cv::findContours itself calls after its copy (OpenCV's C contour scanner) runs on the buffer in
// place. The contours are the same points in the same order as cv::findContours gives for the
// inside; the deskew equivalence tests check this against the OpenCV the build uses.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

class FramedContourImage {
public:
    // A rows x cols inside (contents undefined until written) in a zeroed frame. rows, cols > 0.
    FramedContourImage(int rows, int cols);

    int Rows() const { return framed_.rows - 2; }
    int Cols() const { return framed_.cols - 2; }

    // Row y of the inside, Cols() samples.
    uchar* Row(int y) { return framed_.ptr<uchar>(y + 1) + 1; }

    // The inside as an image that shares the buffer.
    cv::Mat Inside() { return framed_(cv::Rect(1, 1, Cols(), Rows())); }

    // The whole buffer, frame included, for a tracer that runs on it in place (points then carry
    // an offset of (-1, -1) to be in inside coordinates).
    cv::Mat& Framed() { return framed_; }

    // The contours of the inside, as cv::findContours(Inside(), contours, mode, method) finds
    // them (mode: RETR_EXTERNAL, RETR_LIST, RETR_CCOMP or RETR_TREE; nonzero samples are
    // foreground). The tracer marks the samples it visits, so the inside is no longer the
    // image it was afterwards.
    void FindContours(std::vector<std::vector<cv::Point>>& contours, int mode, int method);

private:
    cv::Mat framed_;
};

}  // namespace algorithm

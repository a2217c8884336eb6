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
#include <opencv2/imgproc.hpp>

#include <vector>

// In the 4.x releases up to 4.8 cv::findContours is a wrapper of the C tracer; later releases
// trace with another implementation, so there the framed image falls back to cv::findContours.
#if CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR <= 8
#define ALGORITHM_FRAMED_CONTOURS_IN_PLACE 1
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#else
#define ALGORITHM_FRAMED_CONTOURS_IN_PLACE 0
#endif

namespace algorithm {

class FramedContourImage {
public:
    // A rows x cols inside (contents undefined until written) in a zeroed frame. rows, cols > 0.
    FramedContourImage(int rows, int cols) : framed_(rows + 2, cols + 2, CV_8UC1) {
        framed_.row(0).setTo(0);
        framed_.row(rows + 1).setTo(0);
        for (int y = 1; y <= rows; ++y) {
            uchar* row = framed_.ptr<uchar>(y);
            row[0] = 0;
            row[cols + 1] = 0;
        }
    }

    int Rows() const { return framed_.rows - 2; }
    int Cols() const { return framed_.cols - 2; }

    // Row y of the inside, Cols() samples.
    uchar* Row(int y) { return framed_.ptr<uchar>(y + 1) + 1; }

    // The inside as an image that shares the buffer.
    cv::Mat Inside() { return framed_(cv::Rect(1, 1, Cols(), Rows())); }

    // The contours of the inside, as cv::findContours(Inside(), contours, mode, method) finds
    // them (mode: RETR_EXTERNAL, RETR_LIST, RETR_CCOMP or RETR_TREE; nonzero samples are
    // foreground). The tracer marks the samples it visits, so the inside is no longer the
    // image it was afterwards.
    void FindContours(std::vector<std::vector<cv::Point>>& contours, int mode, int method) {
        contours.clear();
#if ALGORITHM_FRAMED_CONTOURS_IN_PLACE
        // What cv::findContours does after its copy: trace with the offset of the frame, list
        // the contour tree in node order and convert each sequence of points.
        cv::MemStorage storage(cvCreateMemStorage());
        CvMat header = cvMat(framed_);
        CvSeq* first = nullptr;
        cvFindContours(&header, storage, &first, sizeof(CvContour), mode, method, cvPoint(-1, -1));
        if (first == nullptr) return;
        cv::Seq<CvSeq*> all(cvTreeToNodeSeq(first, sizeof(CvSeq), storage));
        contours.resize(all.size());
        cv::SeqIterator<CvSeq*> it = all.begin();
        for (size_t i = 0; i < contours.size(); ++i, ++it) {
            const CvSeq* contour = *it;
            contours[i].resize(static_cast<size_t>(contour->total));
            if (contour->total > 0) cvCvtSeqToArray(contour, contours[i].data(), CV_WHOLE_SEQ);
        }
#else
        cv::findContours(Inside(), contours, mode, method);
#endif
    }

private:
    cv::Mat framed_;
};

}  // namespace algorithm

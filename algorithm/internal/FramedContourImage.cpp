#include "internal/FramedContourImage.h"

#include <opencv2/imgproc.hpp>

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

FramedContourImage::FramedContourImage(int rows, int cols) : framed_(rows + 2, cols + 2, CV_8UC1) {
    framed_.row(0).setTo(0);
    framed_.row(rows + 1).setTo(0);
    for (int y = 1; y <= rows; ++y) {
        uchar* row = framed_.ptr<uchar>(y);
        row[0] = 0;
        row[cols + 1] = 0;
    }
}

void FramedContourImage::FindContours(std::vector<std::vector<cv::Point>>& contours, int mode, int method) {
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

}  // namespace algorithm

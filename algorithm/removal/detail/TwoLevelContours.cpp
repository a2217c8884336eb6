#include "removal/detail/TwoLevelContours.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "internal/FramedContourImage.h"
#include "internal/RunComponents.h"

// The C tracer behind cv::findContours exists up to the 4.8 releases (see FramedContourImage);
// later releases take cv::findContours with RETR_CCOMP as it is.
#if CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR <= 8
#define ALGORITHM_TWO_LEVEL_FROM_TRACE_ORDER 1
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#else
#define ALGORITHM_TWO_LEVEL_FROM_TRACE_ORDER 0
#endif

namespace algorithm {

namespace {

bool InRange(size_t count, int minPoints, int maxPoints) {
    return static_cast<long long>(count) >= minPoints && static_cast<long long>(count) <= maxPoints;
}

}  // namespace

TwoLevelContours::TwoLevelContours(const cv::Mat& binary, int minPoints, int maxPoints) : binary_(binary) {
    CV_Assert(binary.empty() || binary.type() == CV_8UC1);
    if (binary.rows <= 0 || binary.cols <= 0) return;
#if ALGORITHM_TWO_LEVEL_FROM_TRACE_ORDER
    FramedContourImage framed(binary.rows, binary.cols);
    for (int y = 0; y < binary.rows; ++y) std::memcpy(framed.Row(y), binary.ptr<uchar>(y), binary.cols);
    cv::MemStorage storage(cvCreateMemStorage());
    CvMat header = cvMat(framed.Framed());
    CvContourScanner scanner = cvStartFindContours(&header, storage, sizeof(CvContour), CV_RETR_LIST,
                                                   CV_CHAIN_APPROX_SIMPLE, cvPoint(-1, -1));
    int order = 0;
    for (CvSeq* seq = cvFindNextContour(scanner); seq != nullptr; seq = cvFindNextContour(scanner), ++order) {
        const bool hole = CV_IS_SEQ_HOLE(seq);
        const cv::Point start = seq->total > 0 ? cv::Point(*CV_GET_SEQ_ELEM(CvPoint, seq, 0)) : cv::Point();
        if (!hole) outers_.push_back({order, start});
        if (InRange(static_cast<size_t>(seq->total), minPoints, maxPoints)) {
            std::vector<cv::Point> points(static_cast<size_t>(seq->total));
            if (seq->total > 0) cvCvtSeqToArray(seq, points.data(), CV_WHOLE_SEQ);
            contours_.push_back(std::move(points));
            traced_.push_back({order, hole, start});
        }
        // Drops the contour from the tracer's list and gives its storage back: only the points
        // copied above are kept, so memory stays small however many contours a page has.
        cvSubstituteContour(scanner, nullptr);
    }
    cvEndFindContours(&scanner);
#else
    std::vector<std::vector<cv::Point>> all;
    cv::findContours(binary, all, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    for (std::vector<cv::Point>& contour : all) {
        if (InRange(contour.size(), minPoints, maxPoints)) contours_.push_back(std::move(contour));
    }
#endif
}

std::vector<size_t> TwoLevelContours::TwoLevelOrder(const std::vector<size_t>& chosen) const {
    std::vector<size_t> ordered = chosen;
    if (traced_.empty() || ordered.size() < 2) {
        // Already in the two-level order (or nothing to sort).
        std::sort(ordered.begin(), ordered.end());
        return ordered;
    }
    // The outer boundary of a hole's region is the outer boundary traced at a pixel of the same
    // region. The regions (8-connected) come from the runs of the image: a page's paper is one
    // region of long runs, so no page-sized label image is written.
    const RunComponents regions(binary_);
    std::vector<int> outerOfRegion(static_cast<size_t>(std::max(regions.Count(), 1)), -1);
    for (const Outer& outer : outers_) {
        outerOfRegion[static_cast<size_t>(regions.LabelAt(outer.start))] = outer.order;
    }
    // Key: (tracing position of the region's outer boundary, outer before holes, own position),
    // each sorted from the last traced to the first.
    auto key = [&](size_t index) {
        const Traced& t = traced_[index];
        const int region = t.hole ? outerOfRegion[static_cast<size_t>(regions.LabelAt(t.start))] : t.order;
        return std::make_tuple(-region, t.hole ? 1 : 0, -t.order);
    };
    std::sort(ordered.begin(), ordered.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    return ordered;
}

std::vector<std::vector<cv::Point>> TwoLevelContours::InTwoLevelOrder() const {
    std::vector<size_t> all(contours_.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    std::vector<std::vector<cv::Point>> ordered;
    ordered.reserve(all.size());
    for (size_t index : TwoLevelOrder(all)) ordered.push_back(contours_[index]);
    return ordered;
}

}  // namespace algorithm

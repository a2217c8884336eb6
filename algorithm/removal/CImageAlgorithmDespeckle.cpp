// Speckle search: stains, blots, smudges and stray marks that are not text.
//
// The page is brought to the reference size (3508 pixels on the long side), blurred lightly and
// split into paper and dark samples. Dark samples are grouped along rows: every sample closer
// than rowGap to a dark sample of its own row joins it, so the letters of a word and the words
// of a line fuse into wide blocks. Each group that is small enough to be a mark rather than a
// text block is measured inside its bounding box (edge and dark counts, per-row and per-column
// dark counts) and judged by four independent rule groups: a solid blot, a sparse line-like
// mark, a small isolated dot and a faint smudge. Every rule that holds appends the box, so a
// component may be listed twice. The boxes found are mapped back to the input's coordinates.
//
// The rules are tuned at the reference size; known limit: filled round blots under about 143
// reference pixels across fail every solid-blot alternative (their row spread and fill are too
// high for the first, their fill too low for the second), while a filled square of 100 pixels
// passes.
//
// Cost: the groups are taken from the runs of the group mask (no page-sized label image), and
// Canny edges, the most expensive step, are counted only for a group that passes the conditions
// of the solid-blot or faint-smudge rule that do not read the edge count (on most pages no group
// does), in a window around the group as long as that gives the page's count
// (SpeckleEdgeCounter). The tests hold this route equal to the plain one on generated pages.

#include "removal/CImageAlgorithmDespeckle.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

#include "internal/GreyLevels.h"
#include "internal/InputCheck.h"
#include "internal/PageScale.h"
#include "internal/RowGrouping.h"
#include "internal/RunComponents.h"
#include "removal/detail/SpeckleEdgeCounter.h"
#include "removal/detail/SpeckleRules.h"

CImageAlgorithmDespeckle::CImageAlgorithmDespeckle()
    : lightThreshold(algorithm::kPaperWhiteLevel), rowGap(20) {}

CImageAlgorithmDespeckle::~CImageAlgorithmDespeckle() = default;
CImageAlgorithmDespeckle::CImageAlgorithmDespeckle(const CImageAlgorithmDespeckle&) = default;
CImageAlgorithmDespeckle& CImageAlgorithmDespeckle::operator=(const CImageAlgorithmDespeckle&) = default;

bool CImageAlgorithmDespeckle::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizeSpeckles(image);
}

std::vector<cv::Rect> CImageAlgorithmDespeckle::GetSpeckleRegions() const { return speckleRegions; }

bool CImageAlgorithmDespeckle::RecognizeSpeckles(cv::Mat& image) {
    // The steps need one grey plane of 8-bit samples: other depths and channel counts (a
    // two-channel or BGRA page, 16-bit scans) are refused before anything is appended, rather
    // than being guessed at or raising the image library's error to the host.
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) != algorithm::InputFit::Accepted)
        return false;

    // Enlargement to the reference size: 3508 / long side (not 1 / LongSideScale, which can
    // differ in the last bit).
    const float factor = algorithm::kReferenceLongSide / static_cast<float>(std::max(image.rows, image.cols));
    const algorithm::SpecklePlanes planes = algorithm::MakeSpecklePlanes(image, factor, lightThreshold);

    cv::Mat group;
    algorithm::GroupDarkAlongRows(planes.blurred, algorithm::DarkLevelBelowPaperThreshold(lightThreshold),
                                  rowGap, group);
    cv::Mat stats;
    const int labelCount = algorithm::ComponentBoxesByRuns(group, stats);
    group.release();

    algorithm::SpeckleEdgeCounter edges(planes.blurred);
    const size_t firstNew = speckleRegions.size();
    for (int label = 1; label < labelCount; ++label) {
        const int* row = stats.ptr<int>(label);
        const int area = row[cv::CC_STAT_AREA];
        if (area > algorithm::kMaxSpeckleGroupArea) continue;
        const cv::Rect box(row[cv::CC_STAT_LEFT], row[cv::CC_STAT_TOP], row[cv::CC_STAT_WIDTH],
                           row[cv::CC_STAT_HEIGHT]);
        algorithm::GroupMeasures m = algorithm::MeasureGroup(planes.dark, box, area);
        if (algorithm::NeedsEdgeCount(m)) m.edgeCount = edges.Count(box);
        if (algorithm::IsSolidBlot(m)) speckleRegions.push_back(box);
        if (algorithm::IsSparseLineMark(m)) {
            speckleRegions.push_back(box);
        } else if (algorithm::IsIsolatedDot(planes, m)) {
            speckleRegions.push_back(box);
        }
        if (algorithm::IsFaintSmudge(planes, m)) speckleRegions.push_back(box);
    }
    for (size_t i = firstNew; i < speckleRegions.size(); ++i) {
        speckleRegions[i] = algorithm::SpeckleToInputCoordinates(speckleRegions[i], factor);
    }
    return true;
}

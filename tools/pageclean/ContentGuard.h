#pragma once

// The content guard stands between the library's findings and the eraser. The library reports
// candidates; before anything is erased, every finding is checked against the page's protection
// map and against the plausibility rules of its kind. What passes is filled with the paper's
// colour around it, sparing every protected pixel inside it; what fails is kept and recorded with
// its reason. Everything erased is gathered into one mask, so the share of the content's ink that
// went can be told and shown.

#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <vector>

#include "PageFindings.h"
#include "ProtectionMap.h"

namespace pageclean {

// The kinds of region findings, each judged by its own rules.
enum class RegionKind { Border, Mark, Speck, Noise };

class ContentGuard {
public:
    // page: the page as read (8-bit, 1, 3 or 4 channels); it must outlive the guard.
    explicit ContentGuard(const cv::Mat& page);

    const ProtectionMap& Map() const { return map_; }
    // 255 where the guard changed a pixel of the page (input size).
    const cv::Mat& Erased() const { return erased_; }
    // The paper's colour of the whole page (the most frequent level of each channel).
    const cv::Scalar& PagePaper() const { return pagePaper_; }

    // Judges result.rects, erases what passes into edited, and fills result.erased / kept.
    void EraseRegions(RegionKind kind, DetectorResult& result, cv::Mat& edited);
    // Judges result.circles (punch holes) the same way; a hole that passes is filled round.
    void EraseHoles(DetectorResult& result, cv::Mat& edited);
    // Red stamps: candidates are the page's red ink clusters; confirmed, when given, are the
    // regions of the library's stamp detector, and a cluster must then meet one of them.
    void EraseStamps(const std::vector<cv::Rect>& candidates,
                     const std::optional<std::vector<cv::Rect>>& confirmed, DetectorResult& result,
                     cv::Mat& edited);
    // The dark scanner bed outside a confident page outline: filled with the sheet's paper colour.
    // Returns the sheet's bounding box when the outline was taken (for cropping), else an empty box.
    cv::Rect FillBed(DetectorResult& outline, cv::Mat& edited);

    // Share of the content's ink erased so far (0 without content); the ink of stamps, of the bed
    // and of border masses does not count.
    double ErasedContentShare() const;

private:
    // Marks the pixels of mask in region as erased and fills them with the paper around region.
    void Fill(cv::Mat& edited, const cv::Rect& region, const cv::Mat& mask, const cv::Rect& around);
    std::string ProtectedReason(const cv::Rect& region) const;

    const cv::Mat& page_;
    ProtectionMap map_;
    cv::Mat erased_;
    cv::Mat expected_;  // the part of erased_ that lies over content by nature: stamps, the bed
    cv::Scalar pagePaper_;
};

// Whether a rectangle reaches within a few pixels of the image's edge.
bool TouchesImageEdge(const cv::Rect& region, const cv::Size& image);

}  // namespace pageclean

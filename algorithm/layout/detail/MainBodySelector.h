#pragma once

// The main body of a page (the rectangle of its running text), selected on the work images of the
// main-region search (work pixels, ink 255).
//
// A detector proposes a body; it is stretched to cover at least 15 % ... 85 % of the height.
// Content blocks (found with a median-cleaned, row-smeared content image) and tables that overlap
// it are collected: tables whole; content blocks only when they hold real content that is neither
// an isolated page number nor a lone running header, and then only their part inside the body
// unless a noticeable share of their ink lies outside it. The body is the bounding box of what
// was collected; blocks that continue directly below it and are wide and tall enough are added
// in a second pass.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

class MainBodySelector {
public:
    // Appends the blocks of the content image (ink without the table rulings) that the body is
    // assembled from. False for an image that is not 8-bit one-channel.
    static bool FindBlocks(const cv::Mat& contentImage, std::vector<cv::Rect>& blockList);

    // Stretches rect to cover at least 15 % ... 85 % of a page of the given size (height);
    // an empty rectangle or size is left alone.
    static void StretchToBodyBand(cv::Rect& rect, cv::Size size);

    // The body merged from the candidates that the proposed body (non-empty) overlaps; the last
    // tableCount candidates are tables.
    static cv::Rect Merge(const cv::Mat& binary, const std::vector<cv::Rect>& candidates, int tableCount,
                          const cv::Rect& proposed);

    // The part of block X (overlapping the body in I) that belongs to the body; empty when none.
    static cv::Rect PartInBody(const cv::Mat& binary, const cv::Rect& X, const cv::Rect& I);
    // Whether block X (ink n; view is the binary inside X) holds real content, not a lone speck.
    static bool IsRealContent(const cv::Mat& binary, const cv::Mat& view, const cv::Rect& X, int n);
    // Whether block X (ink n, centre P) is an isolated page number at the foot of the page.
    static bool IsPageNumber(const cv::Mat& binary, const cv::Rect& X, int n, const cv::Point& P);
    // Whether block X (centre P) is a running header line standing alone near the top.
    static bool IsRunningHeader(const cv::Mat& binary, const cv::Rect& X, const cv::Point& P);
};

}  // namespace algorithm

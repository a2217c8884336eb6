#pragma once

#include <opencv2/core.hpp>

#include <vector>

class NetHolder;

namespace algorithm {

// Candidate page numbers of a page: small, isolated ink groups in the four corner regions
// (bottom right, bottom left, top left, top right, in this order), fragments of one number
// merged. False for an empty page or one too small for the corner search; the list may be empty.
bool FindPageNumberCandidates(const cv::Mat& page, std::vector<cv::Rect>& candidates);

// Merges neighbouring fragments of one page number in place (consecutive candidates on one line
// that touch side by side, or in one column that touch one above the other), then drops
// merged results of an impossible shape. s is the page's size factor (long side / 3508).
void MergePageNumberFragments(std::vector<cv::Rect>& candidates, float s);

// The page number of a page (8-bit BGR): the candidate the page-number classifier accepts with
// the highest score (the later one among equal scores) is written to rect. Once a candidate is
// accepted, candidates in the upper third of the page are not classified. False for an empty or
// too small page; true otherwise, with rect untouched when nothing is accepted.
bool RecognizePageNumber(NetHolder& network, const cv::Mat& page, cv::Rect& rect);

}  // namespace algorithm

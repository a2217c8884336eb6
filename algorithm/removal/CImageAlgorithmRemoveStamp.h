#pragma once

#include <opencv2/core.hpp>

#include "frame/AlgorithmExport.h"

// Finds a red stamp in a region of a colour page and writes a copy of the page with the stamp
// erased. The only algorithm of the library that produces a cleaned image.
class ALGORITHM_API CImageAlgorithmRemoveStamp {
public:
    CImageAlgorithmRemoveStamp();
    ~CImageAlgorithmRemoveStamp();
    CImageAlgorithmRemoveStamp(const CImageAlgorithmRemoveStamp& other);
    CImageAlgorithmRemoveStamp& operator=(const CImageAlgorithmRemoveStamp& other);

    // image: 8-bit BGR page. rect: in/out region of the page to search. out: in/out output page.
    // True when a stamp was found and erased in out. False for an empty image, with rect and out
    // unchanged.
    bool Excute(cv::Mat& image, cv::Rect& rect, cv::Mat& out);

protected:
    // The stamp search and removal on a non-empty image.
    bool RemoveStamp(cv::Mat& image, cv::Rect& rect, cv::Mat& out);
};

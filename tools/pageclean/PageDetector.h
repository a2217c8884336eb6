#pragma once

// A page detector wraps one algorithm of the library for the command-line host: it runs the
// algorithm on a page and copies the findings into a DetectorResult in input-pixel coordinates.
// Each call constructs its own algorithm object, so one detector may serve several threads.

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

#include "PageFindings.h"

namespace pageclean {

class PageDetector {
public:
    virtual ~PageDetector() = default;

    // Stable key used in JSON records and command-line selections.
    virtual std::string Name() const = 0;
    // Words for the legend of annotated pictures and the report.
    virtual std::string Label() const = 0;
    // Drawing colour, blue-green-red.
    virtual cv::Scalar Colour() const = 0;
    // Kind of finding reported.
    virtual FindingShape Shape() const { return FindingShape::Regions; }

    // Runs the algorithm on an 8-bit page of one or three channels and fills the findings.
    // Returns the algorithm's own answer; errors raised inside are left to the caller.
    virtual bool Run(const cv::Mat& page, DetectorResult& result) const = 0;
};

// Every detector the library offers, in the order they run and are drawn.
const std::vector<std::unique_ptr<PageDetector>>& AllDetectors();

// The detector with that key, or null.
const PageDetector* FindDetector(const std::string& name);

}  // namespace pageclean

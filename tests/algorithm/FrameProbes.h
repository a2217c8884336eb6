/*
 * Builds readable views of the algorithm classes and a set of empty images for tests. A probe
 * derives from one algorithm class, and its using-declarations re-declare protected members in a
 * public section of a struct. Through a probe, a test can set a finding, call a protected helper
 * such as ComputeParamRate or buildCellInfo, or compare a copy field by field. The probes whose
 * base constructor is named inherit those constructors, so they are built with the same arguments
 * as the real class. The others rely on default construction.
 */
#pragma once

// Test views of the algorithm classes: each probe derives from one class and makes its
// protected members readable and writable, so tests can check constructor values, fill lists
// and compare copies.

#include <string>
#include <vector>

#include "Algorithm.h"

// An empty image as a host can hand it over: no pixel data, or no elements.
struct EmptyImage {
    // Label for SCOPED_TRACE, so a failing case names which empty form caused it.
    std::string name;
    cv::Mat image;
};

// The kinds of empty image a host can hand over.
inline std::vector<EmptyImage> EmptyImages() {
    // Built once and shared by all calls. The zero-width view points into its data, so that entry
    // has a data pointer but no elements, and Mat::empty() is still true.
    static const cv::Mat backing(10, 10, CV_8UC3, cv::Scalar::all(255));
    return {
        {"default-constructed", cv::Mat()},
        {"zero rows", cv::Mat(0, 10, CV_8UC1)},
        {"zero columns", cv::Mat(10, 0, CV_8UC3)},
        {"zero-width view of a page", backing(cv::Rect(3, 3, 0, 4))},
    };
}

// Exposes the stored outline points.
struct OuterContourProbe : CImageAlgorithmFindOuterContour {
    using CImageAlgorithmFindOuterContour::outerPoints;
};

// Exposes the cut line and line lists, so a test can store a line and read it back through the
// getters.
struct AutoCutLineProbe : CImageAlgorithmFindAutoCutLine {
    using CImageAlgorithmFindAutoCutLine::allLines;
    using CImageAlgorithmFindAutoCutLine::cutLine;
    using CImageAlgorithmFindAutoCutLine::horizontalLines;
    using CImageAlgorithmFindAutoCutLine::scale;
    using CImageAlgorithmFindAutoCutLine::verticalCutLines;
    using CImageAlgorithmFindAutoCutLine::verticalLines;
};

struct BlackBorderProbe : CImageAlgorithmRemoveBlackBorder {
    using CImageAlgorithmRemoveBlackBorder::borderRegions;
    using CImageAlgorithmRemoveBlackBorder::contentBottom;
    using CImageAlgorithmRemoveBlackBorder::contentLeft;
    using CImageAlgorithmRemoveBlackBorder::contentRight;
    using CImageAlgorithmRemoveBlackBorder::contentTop;
    using CImageAlgorithmRemoveBlackBorder::darkLimit;
    using CImageAlgorithmRemoveBlackBorder::largeDarkLimit;
    using CImageAlgorithmRemoveBlackBorder::lightThreshold;
    using CImageAlgorithmRemoveBlackBorder::marginRatio;
    using CImageAlgorithmRemoveBlackBorder::maskDistance;
    using CImageAlgorithmRemoveBlackBorder::mediumSize;
    using CImageAlgorithmRemoveBlackBorder::pageNumRegions;
    using CImageAlgorithmRemoveBlackBorder::pageNumSize;
    using CImageAlgorithmRemoveBlackBorder::scale;
    using CImageAlgorithmRemoveBlackBorder::smallSize;
    using CImageAlgorithmRemoveBlackBorder::thinSize;
};

struct DespeckleProbe : CImageAlgorithmDespeckle {
    using CImageAlgorithmDespeckle::lightThreshold;
    using CImageAlgorithmDespeckle::rowGap;
    using CImageAlgorithmDespeckle::speckleRegions;
};

struct PinholeProbe : CImageAlgorithmRemovePinhole {
    using CImageAlgorithmRemovePinhole::pinholes;
    using CImageAlgorithmRemovePinhole::scale;
};

// Besides the fields, exposes ComputeParamRate, so a test can call the rate computation without a
// full run.
struct MarkProbe : CImageAlgorithmRemoveMark {
    using CImageAlgorithmRemoveMark::ComputeParamRate;
    using CImageAlgorithmRemoveMark::contentBottom;
    using CImageAlgorithmRemoveMark::contentLeft;
    using CImageAlgorithmRemoveMark::contentRight;
    using CImageAlgorithmRemoveMark::contentTop;
    using CImageAlgorithmRemoveMark::lightThreshold;
    using CImageAlgorithmRemoveMark::marginRatio;
    using CImageAlgorithmRemoveMark::markRegions;
    using CImageAlgorithmRemoveMark::maskDistance;
    using CImageAlgorithmRemoveMark::maxDark;
    using CImageAlgorithmRemoveMark::minDark;
    using CImageAlgorithmRemoveMark::rate;
};

// Inherits the constructors, so a test can build it as FindTableProbe(true).
struct FindTableProbe : CImageAlgorithmFindTable {
    using CImageAlgorithmFindTable::buildCellInfo;
    using CImageAlgorithmFindTable::cellInfos;
    using CImageAlgorithmFindTable::CImageAlgorithmFindTable;
    using CImageAlgorithmFindTable::jointAlignTolerance;
    using CImageAlgorithmFindTable::lineWidthLimit;
    using CImageAlgorithmFindTable::maxJointArea;
    using CImageAlgorithmFindTable::scale;
    using CImageAlgorithmFindTable::subTableParents;
    using CImageAlgorithmFindTable::tables;
};

struct MainRegionProbe : CImageAlgorithmFindMainRegion {
    using CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion;
    using CImageAlgorithmFindMainRegion::contents;
    using CImageAlgorithmFindMainRegion::detectedBody;
    using CImageAlgorithmFindMainRegion::mainBody;
    using CImageAlgorithmFindMainRegion::option;
    using CImageAlgorithmFindMainRegion::scale;
    using CImageAlgorithmFindMainRegion::tables;
    using CImageAlgorithmFindMainRegion::textVertical;
};

// Exposes the thresholds, the scale and the found noise regions.
struct DenoiseProbe : CImageAlgorithmDenoise {
    using CImageAlgorithmDenoise::binaryThreshold;
    using CImageAlgorithmDenoise::CImageAlgorithmDenoise;
    using CImageAlgorithmDenoise::marginHeight;
    using CImageAlgorithmDenoise::noiseRegions;
    using CImageAlgorithmDenoise::scale;
    using CImageAlgorithmDenoise::smallInkLimit;
    using CImageAlgorithmDenoise::smearDistance;
    using CImageAlgorithmDenoise::tallHeight;
};

// Inherits the two-int constructor and exposes the strategy map, so tests can swap in scripted
// strategies.
struct FindNoiseProbe : CImageAlgorithmFindNoise {
    using CImageAlgorithmFindNoise::CImageAlgorithmFindNoise;
    using CImageAlgorithmFindNoise::noiseRegions;
    using CImageAlgorithmFindNoise::scale;
    using CImageAlgorithmFindNoise::strategies;
};

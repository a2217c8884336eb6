#pragma once

// Region denoisers: each decides whether one ink blob is noise with the rules of the place on
// the page it lies in (main body, table, header above the body, footer below it, edge beside
// it). The document noise finder primes a denoiser with what it knows about the blob (size
// class, relation to content blocks and tables, centroid, reference rectangle, scale) and asks
// for a verdict. A denoiser may ask for a second look by raising its deferral flag: the blob is
// then judged again once the noise found in the first pass is erased.
//
// Notation in the rules: t = size class (BlobSize: small, medium or large), c = content relation
// (ContentRelation), Q = reference rectangle, P = centroid, k = scale, n = ink pixels of the
// blob's box R.

#include <opencv2/core.hpp>

#include <memory>

#include "denoise/detail/BlobClasses.h"
#include "internal/InkIntegral.h"

namespace algorithm {

// The images of one judgement: grey page, binary page (ink 255) and the ink integral of that
// binary page, which every isolation and dominance test counts on in constant time.
struct RegionContext {
    const cv::Mat& grey;
    const cv::Mat& binary;
    const InkIntegral& ink;
};

class CRegionDenoiseBase {
public:
    virtual ~CRegionDenoiseBase();

    // Whether the blob with box R and n ink pixels is noise. Not noise for empty images or a box
    // with a non-positive side (unless a kind's rules answer from the classes alone).
    virtual bool IsNoise(const RegionContext& context, const cv::Rect& R, int n) = 0;

    // Priming for a blob; the region comes first and lowers the deferral flag.
    virtual void SetRegion(const cv::Rect& band);
    virtual void SetSizeClass(int t);        // a BlobSize
    virtual void SetContentRelation(int c);  // a ContentRelation
    virtual void SetCentroid(const cv::Point& P);
    virtual void SetReference(const cv::Rect& Q);
    virtual void SetScale(float k);
    // Whether the last judgement asked for a second look.
    virtual bool IsDeferred() const;

protected:
    CRegionDenoiseBase() = default;

    // "Defer": raise the flag and answer not noise for now.
    bool Defer();

    // The rules shared by the kinds: a blob inside or across a content block, and a blob on the
    // same rows as one. deferred is raised when they ask for a second look.
    bool JudgeAgainstContent(const RegionContext& context, const cv::Rect& R, const cv::Rect& Q, int n, int t,
                             bool& deferred) const;
    bool JudgeBesideContent(const RegionContext& context, const cv::Rect& R, const cv::Rect& Q, int n, int t,
                            bool& deferred) const;

    // OCR reads R of the grey page as text (confidence 40, loose, no thin strokes).
    static bool ReadsAsText(const RegionContext& context, const cv::Rect& R);
    // R's ink is at least threshold of the ink of R grown by R's own size on every side.
    static bool RegionIsolated(const RegionContext& context, const cv::Rect& R, int n, float threshold);
    // R's ink is at least threshold of the ink of R grown by (extend, extend) on every side.
    static bool IsolatedWithin(const RegionContext& context, const cv::Rect& R, int n, int extend,
                               float threshold);
    // R is large against the reference or holds more than a fifth of its ink.
    bool DominatesReference(const RegionContext& context, const cv::Rect& R, int n) const;
    // Numbers of rows and of columns of R (inside the image) that hold ink.
    static void CountInkedLines(const cv::Mat& binary, const cv::Rect& R, int& rowsInk, int& colsInk);
    static bool Usable(const RegionContext& context, const cv::Rect& R);

    float scale = 1.0f;
    cv::Point centroid{0, 0};
    bool deferred = false;
    cv::Rect region{0, 0, 0, 0};     // band of the page the blob lies in; no rule reads it
    cv::Rect reference{0, 0, 0, 0};  // content block, table or cell the blob is measured against
    int sizeClass = kTinyBlob;
    int contentRelation = kInsideContent;
};

}  // namespace algorithm

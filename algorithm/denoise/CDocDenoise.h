#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "denoise/IDenoise.h"
#include "frame/AlgorithmExport.h"

namespace algorithm {
class CRegionDenoiseBase;
class InkIntegral;
}  // namespace algorithm

// Noise finding on ordinary document pages, and the common algorithm of every document kind:
// the page layout (tables, cells, content blocks, main body) is analysed first, then every ink
// blob is classed by size and by its place on the page and judged by the region rules for that
// place. The derived strategies of the other document kinds behave the same.
class ALGORITHM_API CDocDenoise : public IDenoise {
public:
    CDocDenoise();
    ~CDocDenoise() override;
    // A copy has the settings of the original and region denoisers of its own.
    CDocDenoise(const CDocDenoise& other);
    CDocDenoise& operator=(const CDocDenoise& other);

    // Noise rectangles of an 8-bit page (one channel, or three BGR) in input pixels. Empty for
    // an empty image, a scale below 0.001 or a page whose layout cannot be analysed (Succeeded
    // then answers false).
    std::vector<cv::Rect> Denoise(cv::Mat& image, float scale) override;

    // Stores the area hidden from the layout analysis; blobs inside it are still judged.
    void SetExcludedRegion(const cv::Rect& region) override;

    // Whether the last Denoise could analyse its page.
    bool Succeeded() const override;

protected:
    // Size limits from the scale, the grey page (red-first weighting) and its Otsu binary image
    // (ink 255).
    void Prepare(cv::Mat& image, cv::Mat& greyPage, cv::Mat& binary);
    // Tables, cells, content blocks and the main body of the grey page with the excluded region
    // whitened. False when the analysis fails.
    bool AnalyseLayout(cv::Mat& greyPage);
    // Whether blob label (of the run's statistics) is noise on binary, whose ink integral is ink.
    ALGORITHM_HIDDEN bool JudgeBlob(const cv::Mat& binary, const algorithm::InkIntegral& ink, int label);
    // Size class (algorithm::BlobSize): tiny (noise without further tests), small, medium, large
    // or too large (never noise).
    int ClassifySize(int n, int w, int h) const;
    // Relation to the content blocks (algorithm::ContentRelation): inside the deciding block,
    // across it, beside one on the same rows, away from all; the smallest overlapping (or the
    // first neighbouring) block becomes the reference.
    int RelateToContents(const cv::Rect& box, cv::Rect& referenceBlock) const;
    // Relation to the tables (algorithm::TableRelation): inside a table, inside a small cell,
    // across a table's edge, outside every table (or a speck in a page-sized frame with fewer
    // than 3 cells); reference is the table or cell.
    int RelateToTables(const cv::Rect& box, const cv::Size& page, cv::Rect& referenceTable,
                       cv::Rect& tableFound) const;
    // Region kind of the box relative to the main body (0 main, 2 header, 3 footer, 4 edge) and
    // the band of the page it lies in.
    int RelateToMainBody(const cv::Rect& box, const cv::Size& page, cv::Rect& band) const;
    // The region denoiser for the box, primed for it; null when there is none.
    algorithm::CRegionDenoiseBase* SelectRegionDenoiser(const cv::Mat& binary, const cv::Rect& box,
                                                        const cv::Point& centroid);
    // Judges the deferred blobs again on binary with the noise found so far erased.
    void JudgeDeferred(const cv::Mat& binary, std::vector<cv::Rect>& result);

    std::map<int, std::unique_ptr<algorithm::CRegionDenoiseBase>> regionDenoisers;  // by region kind
    float scale;   // size factor of the current run
    cv::Mat grey;  // grey copy of the current page
    // Size limits: the values here are for A4 at 300 dpi; every run recomputes them from these
    // base values for its size factor.
    int maxArea;              // largest blob area considered, dilated pixels
    int maxWidth;             // largest blob width considered, pixels
    int maxHeight;            // largest blob height considered, pixels
    int tinySize;             // pixels
    int tinyInk;              // ink pixels
    int smallInk;             // ink pixels
    int mediumInk;            // ink pixels
    cv::Rect excludedRegion;  // hidden from the layout analysis
    // Layout of the current page.
    cv::Rect mainBody;
    std::vector<cv::Rect> tables;
    std::map<std::uint64_t, std::vector<cv::Rect>> tableCells;
    std::vector<cv::Rect> contents;
    // Blobs whose region rules asked for a second look.
    bool deferPending;
    std::vector<int> deferredLabels;
    // Blob statistics of the current run (boxes and areas of the dilated blobs, centroids).
    cv::Mat blobStats;
    cv::Mat blobCentroids;
    bool succeeded;  // the last run could analyse its page
};

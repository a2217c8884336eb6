#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds the black borders a scanner leaves around a page and reports them as rectangles; the
// host paints them out. The input image is not modified.
//
// Two passes: a large-border pass over an Otsu binarisation of the whole page (solid bands,
// long edge lines, bent border shadows), then a margin pass over the components of a near-dark
// mask outside the content box (specks, short strokes, oblique lines, fragments). Results are
// appended: one object serves one page, a second run reports the first run's regions again.
class ALGORITHM_API CImageAlgorithmRemoveBlackBorder {
public:
    CImageAlgorithmRemoveBlackBorder();
    ~CImageAlgorithmRemoveBlackBorder();
    CImageAlgorithmRemoveBlackBorder(const CImageAlgorithmRemoveBlackBorder& other);
    CImageAlgorithmRemoveBlackBorder& operator=(const CImageAlgorithmRemoveBlackBorder& other);

    // Finds the borders of an 8-bit page with one channel or three (BGR) and appends them to
    // the border list. False, nothing appended, for an empty image, another depth or channel
    // count, or a page too small for a content box.
    bool Excute(cv::Mat& image);

    // Copy of the border rectangles in pixels of the input image, in the order found.
    std::vector<cv::Rect> GetBlackBorderRegions() const;

protected:
    // The border search on a non-empty image.
    bool RecognizeBlackBorder(cv::Mat& image);

    // Grey copy (large borders painted white, blurred, content box black), dark image and
    // near-dark mask of the page; sets the scaled members. False for an unusable page. (The Canny
    // edges of grey are made by RecognizeBlackBorder when a component first needs them.)
    bool Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& dark, cv::Mat& nearDark);

    // Large-border pass on the unblurred grey page; paints every region found so far white on it.
    bool RecognizeLargerBorder(cv::Mat& grey);

    // Sets the content box, appends the two page-number candidate boxes and paints the content
    // box black on grey (a shallow copy: the caller sees the painting).
    bool ExtractBorderContent(cv::Mat grey);

    // --- Tests of one component. R is its box, A its pixel area, mask the 0/255 image it was
    // labelled in, labels that labelling's 32-bit label image. Tests that record append R (or
    // pieces of the component) to borderRegions.

    // Margin-pass test by position: true when the component is settled (recorded or dismissed).
    // darkCount is the number of dark pixels in R.
    bool AnalyseOuterBorder(const cv::Rect& R, int cols, int rows, double darkCount, int darkLimit);

    // Row and column fill ratios of a binary region (see ComputeRowColumnFill). False only for
    // an empty region or a non-positive size.
    bool ComputeReduceVal(const cv::Mat& region, int height, int width, float& rowFill, float& columnFill);

    // Shape test of a margin component: true when it is black border.
    bool IsCurrentBlackBorder(const cv::Mat& mask, const cv::Rect& R, int A, float edgeRatio,
                              double darkCount, float rowFill, float columnFill);

    // True when R lies inside one of the page-number candidate boxes.
    bool IsProbableInPageNumRegion(const cv::Rect& R);

    // True when a component in a page-number box is border all the same (q = height / width).
    bool FindInRegionPageNum(const cv::Mat& mask, const cv::Rect& R, int A, float q);

    // True when the component holds more than 80% of the set pixels of a window reaching two
    // heights above and below it (vertical) or one width left and right of it (horizontal).
    bool AnalyseNeighborRegionVertical(const cv::Mat& mask, const cv::Rect& R, int A);
    bool AnalyseNeighborRegionHorizontal(const cv::Mat& mask, const cv::Rect& R, int A);

    // True for a slanted thin line or bar: the one contour in R has a tilted, elongated
    // minimum-area rectangle.
    bool AnalyseObliqueLine(const cv::Mat& mask, const cv::Rect& R);

    // Bent-page border candidate by position and extent (near, band: distances to the edges).
    bool IsProbablyBendingBorder(const cv::Mat& mask, const cv::Rect& R, int A, int nearDistance,
                                 int bandDistance);

    // Bent-page border candidate by shape: a sparse thin frame that is no table outline.
    bool IsProbablyBendingBorder(const cv::Mat& labels, int label, const cv::Rect& R, int A, int lineWidth);

    // True when the component (its mask Q within R) is one side of a table frame broken into
    // several components. labels: the label image, or the mask the components were labelled in
    // (only "nonzero = some component" is read).
    bool IsBreakTableBox(const cv::Mat& componentMask, const cv::Mat& labels, const cv::Rect& R,
                         int lineWidth);

    // Cuts a bent border into pieces and records the pieces that look like border.
    void AnalyzeBendingBorder(const cv::Mat& labels, int label, const cv::Rect& R, int A);

    // The component's mask within R cut into pieces (along dense-row changes for an elongated
    // sparse component, else along both diagonals). Empty for A <= 0.
    cv::Mat SeperateRegion(const cv::Mat& labels, int label, const cv::Rect& R, int A);

    // Long border lines along the top/bottom and left/right edges: true when recorded.
    bool AnalyseLongLineHorizontal(const cv::Mat& mask, const cv::Rect& R, int A, int lineWidth);
    bool AnalyseLongLineVertical(const cv::Mat& mask, const cv::Rect& R, int A, int lineWidth);

    // Solid, nearly filled block within nearDistance of an image edge: true when recorded.
    bool AnalyseSolidBorder(const cv::Mat& mask, const cv::Rect& R, int A, int nearDistance);

    int lightThreshold;  // grey level above which a pixel is paper
    float scale;         // page size relative to A4 at 300 dpi: max(rows, cols) / 3508
    int darkLimit;       // dark pixels, scaled from 200
    int largeDarkLimit;  // dark pixels, scaled from 2000
    int mediumSize;      // pixels, scaled from 50
    int smallSize;       // pixels, scaled from 30
    int thinSize;        // pixels, scaled from 10
    int pageNumSize;     // typical page-number height in pixels, scaled from 35
    float marginRatio;   // share of width and height forming the margin band
    int maskDistance;    // distance limit of the near-dark mask, pixels: (int)(8 x scale), at least 2
    int contentLeft;     // content box of the last page, pixels
    int contentRight;
    int contentTop;
    int contentBottom;
    std::vector<cv::Rect> borderRegions;   // result, appended by every run
    std::vector<cv::Rect> pageNumRegions;  // page-number candidate boxes (bottom corners)

private:
    // The bending-border steps on one component given as its own mask within R (component:
    // R-sized, 255 on the component), so that the passes need no page-sized label image; the
    // protected forms above build that mask from a label image and call these.
    //   MayBeBendingFrame: the cheap first rule of the label form (sparse, not small);
    //   IsBendingFrame: the rest of the label form; any: the label image or the mask the
    //     components were labelled in (nonzero = some component);
    //   AnalyzeBendingPieces: AnalyzeBendingBorder on a page of the given size;
    //   CutComponent: SeperateRegion's cuts, made in component itself.
    static bool MayBeBendingFrame(const cv::Rect& R, int A, cv::Size page);
    // Whether IsCurrentBlackBorder reads its edge ratio for box R (elongated, outside the
    // page-number boxes): the Canny image is only made for such components.
    bool UsesEdgeRatio(const cv::Rect& R);
    bool IsBendingFrame(const cv::Mat& component, const cv::Mat& any, const cv::Rect& R, int A,
                        int lineWidth);
    void AnalyzeBendingPieces(const cv::Mat& component, cv::Size page, const cv::Rect& R, int A);
    cv::Mat CutComponent(cv::Mat component, const cv::Rect& R, int A);
};

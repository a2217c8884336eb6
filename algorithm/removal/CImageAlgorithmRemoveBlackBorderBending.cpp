// Black scanner borders: the large-border tests (bent border shadows, long edge lines, solid edge
// blocks) and the cutting of a bent border into pieces.
//
// A bent page leaves a dark shadow that follows the page edge around a corner or along a whole
// side: one large, sparse component whose bounding box is mostly paper. It is recognised by
// position (touching two edges, or spanning most of one side) or by shape (a thin frame that is
// not a table outline), cut along its dense-row changes or its diagonals, and the pieces that lie
// outside the central 70% of the page and look like strokes or filled bars are recorded.

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

#include "internal/ImageChecks.h"
#include "internal/PageScale.h"
#include "internal/Rounding.h"
#include "internal/RunComponents.h"
#include "removal/CImageAlgorithmRemoveBlackBorder.h"
#include "removal/detail/DarkMasks.h"

namespace {

constexpr uchar kCut = 0;

// Mask form: a component near the top or bottom (left or right) edge that spans most of the
// page's width (height) or is a sparse large frame.
constexpr float kSpanShare = 0.9f;    // of the page's width or height
constexpr float kCrossShare = 0.3f;   // of the other side
constexpr float kLargeShare = 0.1f;   // share of the page's area of the box
constexpr float kVerySparse = 0.05f;  // fill of a large sparse box
constexpr float kSparse = 0.1f;       // fill of a spanning box

// Label form.
constexpr float kFrameFill = 0.1f;   // a frame fills at most this share of its box
constexpr float kSmallSide = 0.15f;  // both sides under this share of the page: too small
constexpr int kDenseDivisor = 5;     // a dense line holds more than 1/5 of the box's side (+1)
constexpr double kPolygonTolerance = 4.0;
constexpr double kClosedOutline = 0.7;  // polygon area share of a closed rectangle outline

// IsBreakTableBox.
constexpr float kStripShare = 0.1f;       // strip thickness: 10% of the side, at most a line width
constexpr double kOwnShareOfThree = 0.9;  // the component's share of ink in its strips
constexpr double kOwnShareOfTwo = 0.8;
constexpr float kExtendedStart = 0.1f;   // extended strips start by 10% of the page ...
constexpr float kExtendedLength = 0.8f;  // ... and run at least 80% of it

// AnalyzeBendingBorder / SeperateRegion.
constexpr int kShortPieceBase = 20;   // pixels at scale 1
constexpr int kMaxPieceLabels = 50;   // more labels than this on a large component: noise
constexpr float kCentralLow = 0.15f;  // central window of the page
constexpr float kCentralHigh = 0.85f;
constexpr int kQuarter = 4;
constexpr float kSparsePiece = 0.2f;
constexpr float kStrokeTall = 5.0f;
constexpr float kStrokeFlat = 0.2f;
constexpr float kFilledPiece = 0.75f;
constexpr float kBarTall = 2.0f;
constexpr float kBarFlat = 0.5f;
constexpr int kNoCutBase = 10;          // components thinner than this are not cut
constexpr float kElongatedSide = 8.0f;  // w / h beyond 8 or under 1/8
constexpr float kSparseComponent = 0.25f;
constexpr int kDenseRowDivisor = 3;

// Long lines: the line width c.
constexpr double kHalfSpan = 0.5;
constexpr double kMostSpan = 0.9;
constexpr double kOwnInk = 0.95;  // share of the box's ink the component itself holds
constexpr float kFillA = 0.25f;   // fill > 0.25 within 1.5 c, > 0.3 within 2 c, ...
constexpr float kFillB = 0.3f;
constexpr float kFillC = 0.6f;
constexpr float kFillD = 0.7f;
constexpr double kWidthA = 1.5;
constexpr int kWidthB = 2;
constexpr int kWidthC = 3;
constexpr int kWidthD = 4;
constexpr double kEdgeShare = 0.1;  // thin lines within 10% of the top or bottom
constexpr int kWindowReach = 4;     // line widths of the window around a thin line
constexpr double kLineAlone = 0.6;

// AnalyseSolidBorder.
constexpr float kSolidFill = 0.5f;
constexpr double kSolidOwnInk = 0.98;

// Component mask: 255 where labels inside R equal label.
cv::Mat ComponentMask(const cv::Mat& labels, int label, const cv::Rect& R) {
    cv::Mat mask;
    cv::compare(labels(R), label, mask, cv::CMP_EQ);
    return mask;
}

// Pixels of any component inside window, clipped to the image: nonzero samples of a label image
// (labels are never negative) or of the mask the components were labelled in.
int CountLabelled(const cv::Mat& labels, const cv::Rect& window) {
    const cv::Rect inside = window & cv::Rect(0, 0, labels.cols, labels.rows);
    if (inside.width <= 0 || inside.height <= 0) return 0;
    return cv::countNonZero(labels(inside));
}

float Fill(int A, const cv::Rect& R) {
    return static_cast<float>(A) / (static_cast<float>(R.width) * static_cast<float>(R.height));
}

bool Usable(const cv::Mat& image, const cv::Rect& R) {
    return !algorithm::IsEmptyImage(image) && R.width > 0 && R.height > 0 &&
           (R & cv::Rect(0, 0, image.cols, image.rows)) == R;
}

// Share of the ink in R that belongs to the component (A pixels); 0 when R holds no ink.
double OwnShare(const cv::Mat& mask, const cv::Rect& R, int A) {
    const int ink = algorithm::CountSetPixels(mask, R);
    return A > 0 ? static_cast<double>(ink) / A : 0.0;
}

// The fill ladder of a thick long line: the fuller, the thicker it may be (thickness in px).
bool FillFitsThickness(float fill, int thickness, int lineWidth) {
    return (fill > kFillA && kWidthA * lineWidth >= thickness) ||
           (fill > kFillB && kWidthB * lineWidth >= thickness) ||
           (fill > kFillC && kWidthC * lineWidth >= thickness) ||
           (fill > kFillD && kWidthD * lineWidth >= thickness);
}

}  // namespace

bool CImageAlgorithmRemoveBlackBorder::IsProbablyBendingBorder(const cv::Mat& mask, const cv::Rect& R, int A,
                                                               int nearDistance, int bandDistance) {
    if (algorithm::IsEmptyImage(mask) || R.width <= 0 || R.height <= 0) return false;
    const int rows = mask.rows;
    const int cols = mask.cols;
    const int x = R.x;
    const int y = R.y;
    const int w = R.width;
    const int h = R.height;
    if ((x <= nearDistance || x + w == cols) && (y <= nearDistance || y + h == rows)) return true;

    const float rw = static_cast<float>(w) / static_cast<float>(cols);
    const float rh = static_cast<float>(h) / static_cast<float>(rows);
    const float share = rw * rh;
    const float fill = Fill(A, R);
    if (y <= bandDistance || rows - (y + h) <= bandDistance) {
        if ((rh > kCrossShare && rw > kSpanShare) || (share > kLargeShare && fill < kVerySparse) ||
            (rw > kSpanShare && fill < kSparse)) {
            return true;
        }
    }
    if (x <= bandDistance || cols - (x + w) <= bandDistance) {
        if ((rw > kCrossShare && rh > kSpanShare) || (share > kLargeShare && fill < kVerySparse) ||
            (rh > kSpanShare && fill < kSparse)) {
            return true;
        }
    }
    return false;
}

bool CImageAlgorithmRemoveBlackBorder::IsProbablyBendingBorder(const cv::Mat& labels, int label,
                                                               const cv::Rect& R, int A, int lineWidth) {
    if (!Usable(labels, R) || !MayBeBendingFrame(R, A, labels.size())) return false;
    return IsBendingFrame(ComponentMask(labels, label, R), labels, R, A, lineWidth);
}

bool CImageAlgorithmRemoveBlackBorder::MayBeBendingFrame(const cv::Rect& R, int A, cv::Size page) {
    if (A <= 0 || R.width <= 0 || R.height <= 0 || page.width <= 0 || page.height <= 0) return false;
    if (Fill(A, R) > kFrameFill) return false;
    return !(static_cast<float>(R.width) / static_cast<float>(page.width) < kSmallSide &&
             static_cast<float>(R.height) / static_cast<float>(page.height) < kSmallSide);
}

bool CImageAlgorithmRemoveBlackBorder::IsBendingFrame(const cv::Mat& component, const cv::Mat& any,
                                                      const cv::Rect& R, int /*A*/, int lineWidth) {
    if (algorithm::IsEmptyImage(component) || component.size() != R.size()) return false;
    const int w = R.width;
    const int h = R.height;
    const int rowLimit = w / kDenseDivisor + 1;
    const int columnLimit = h / kDenseDivisor + 1;
    std::vector<int> columnCounts(static_cast<size_t>(w), 0);
    int denseRows = 0;
    for (int yy = 0; yy < h; ++yy) {
        const uchar* row = component.ptr<uchar>(yy);
        int rowCount = 0;
        for (int xx = 0; xx < w; ++xx) {
            if (row[xx] != 0) {
                ++rowCount;
                ++columnCounts[static_cast<size_t>(xx)];
            }
        }
        denseRows += rowCount > rowLimit;
    }
    int denseColumns = 0;
    for (int c : columnCounts) denseColumns += c > columnLimit;
    if (denseRows > lineWidth || denseColumns > lineWidth) return false;

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(component, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (!contours.empty()) {
        std::vector<cv::Point> polygon;
        cv::approxPolyDP(contours[0], polygon, kPolygonTolerance, true);
        const double boxArea = static_cast<double>(w) * h;
        if (cv::contourArea(polygon) / boxArea > kClosedOutline) return false;
    }
    return !IsBreakTableBox(component, any, R, lineWidth);
}

bool CImageAlgorithmRemoveBlackBorder::IsBreakTableBox(const cv::Mat& componentMask, const cv::Mat& labels,
                                                       const cv::Rect& R, int lineWidth) {
    if (algorithm::IsEmptyImage(componentMask) || !Usable(labels, R)) return false;
    const int w = R.width;
    const int h = R.height;
    const int sw = std::min(algorithm::RoundHalfAwayFromZero(kStripShare * static_cast<float>(w)), lineWidth);
    const int sh = std::min(algorithm::RoundHalfAwayFromZero(kStripShare * static_cast<float>(h)), lineWidth);
    enum Side { kLeft, kRight, kTop, kBottom, kSides };
    const cv::Rect strips[kSides] = {
        cv::Rect(0, sh, sw, h - 2 * sh), cv::Rect(w - sw - 1, sh, sw, h - 2 * sh),
        cv::Rect(sw, 0, w - 2 * sw, sh), cv::Rect(sw, h - sh - 1, w - 2 * sw, sh)};
    for (const cv::Rect& strip : strips) {
        if (strip.width <= 0 || strip.height <= 0) return false;
    }

    const double present = static_cast<double>(lineWidth) * lineWidth;
    bool has[kSides] = {};
    int sides = 0;
    double own = 0.0;
    for (int s = 0; s < kSides; ++s) {
        const int count = algorithm::CountSetPixels(componentMask, strips[s]);
        has[s] = count > present;
        sides += has[s];
        own += count;
    }
    if (sides < 2) return false;

    if (sides >= 3) {
        // Every component's ink in the same strips: a table frame broken into pieces shares them.
        const cv::Mat box = labels(R);
        double all = 0.0;
        for (const cv::Rect& strip : strips) all += CountLabelled(box, strip);
        return all > 0.0 && own / all < kOwnShareOfThree;
    }

    // Two sides: the strips extended along most of the page, where the rest of a broken table
    // frame would lie.
    const int rows = labels.rows;
    const int cols = labels.cols;
    const int stripTop = std::min(R.y, static_cast<int>(kExtendedStart * static_cast<float>(rows)));
    const int stripHeight = std::max(R.height, static_cast<int>(kExtendedLength * static_cast<float>(rows)));
    const int stripLeft = std::min(R.x, static_cast<int>(kExtendedStart * static_cast<float>(cols)));
    const int stripWidth = std::max(R.width, static_cast<int>(kExtendedLength * static_cast<float>(cols)));
    const cv::Rect extended[kSides] = {cv::Rect(R.x, stripTop, sw, stripHeight),
                                       cv::Rect(R.x + R.width - sw - 1, stripTop, sw, stripHeight),
                                       cv::Rect(stripLeft, R.y, stripWidth, sh),
                                       cv::Rect(stripLeft, R.y + R.height - sh - 1, stripWidth, sh)};
    double all = 0.0;
    for (int s = 0; s < kSides; ++s) {
        if (has[s]) all += CountLabelled(labels, extended[s]);
    }
    return all > 0.0 && own / all < kOwnShareOfTwo;
}

void CImageAlgorithmRemoveBlackBorder::AnalyzeBendingBorder(const cv::Mat& labels, int label,
                                                            const cv::Rect& R, int A) {
    if (A <= 0 || !Usable(labels, R)) return;
    AnalyzeBendingPieces(ComponentMask(labels, label, R), labels.size(), R, A);
}

void CImageAlgorithmRemoveBlackBorder::AnalyzeBendingPieces(const cv::Mat& component, cv::Size page,
                                                            const cv::Rect& R, int A) {
    if (A <= 0 || algorithm::IsEmptyImage(component) || component.size() != R.size()) return;
    const cv::Mat pieces = CutComponent(component.clone(), R, A);
    const int rows = page.height;
    const int cols = page.width;
    const int shortPiece = algorithm::ScaleThreshold(kShortPieceBase, scale);
    const int centralLeft = static_cast<int>(kCentralLow * static_cast<float>(cols));
    const int centralRight = static_cast<int>(kCentralHigh * static_cast<float>(cols));
    const int centralTop = static_cast<int>(kCentralLow * static_cast<float>(rows));
    const int centralBottom = static_cast<int>(kCentralHigh * static_cast<float>(rows));

    // Only the pieces' boxes and areas are needed, not their label image (page-sized for a
    // shadow around the page).
    cv::Mat stats;
    const int count = algorithm::ComponentBoxesByRuns(pieces, stats);
    if (count > kMaxPieceLabels && R.width > 2 * shortPiece && R.height > 2 * shortPiece) return;

    for (int piece = 1; piece < count; ++piece) {
        const int X = std::max(0, R.x + stats.at<int>(piece, cv::CC_STAT_LEFT) - 1);
        const int Y = std::max(0, R.y + stats.at<int>(piece, cv::CC_STAT_TOP) - 1);
        // Widened by a pixel on each side (the cut lines run along rows and diagonals).
        const int W = stats.at<int>(piece, cv::CC_STAT_WIDTH) + 2;
        const int H = stats.at<int>(piece, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(piece, cv::CC_STAT_AREA);
        const int clippedW = X + W > cols ? cols - X : W;
        const int clippedH = Y + H > rows ? rows - Y : H;
        const int centreX = X + W / 2;
        const int centreY = Y + H / 2;
        if (centreX > centralLeft && centreX < centralRight && centreY > centralTop &&
            centreY < centralBottom) {
            continue;
        }
        const float fill =
            static_cast<float>(area) / (static_cast<float>(clippedW) * static_cast<float>(clippedH));
        if ((W > cols / kQuarter || H > rows / kQuarter) && fill < kSparsePiece) continue;
        const float e = static_cast<float>(H) / static_cast<float>(W);
        if (e > kStrokeTall || e < kStrokeFlat || W < shortPiece || H < shortPiece ||
            (fill > kFilledPiece && (e > kBarTall || e < kBarFlat))) {
            borderRegions.emplace_back(X, Y, clippedW, clippedH);
        }
    }
}

cv::Mat CImageAlgorithmRemoveBlackBorder::SeperateRegion(const cv::Mat& labels, int label, const cv::Rect& R,
                                                         int A) {
    if (A <= 0 || !Usable(labels, R)) return cv::Mat();
    return CutComponent(ComponentMask(labels, label, R), R, A);
}

cv::Mat CImageAlgorithmRemoveBlackBorder::CutComponent(cv::Mat component, const cv::Rect& R, int A) {
    const int w = R.width;
    const int h = R.height;
    if (std::min(w, h) < algorithm::ScaleThreshold(kNoCutBase, scale)) return component;

    const float sides = static_cast<float>(w) / static_cast<float>(h);
    if ((sides > kElongatedSide || sides < 1.0f / kElongatedSide) && Fill(A, R) < kSparseComponent) {
        // Cut between runs of dense and sparse rows: a shadow along an edge thickens and thins.
        const int denseLimit = w / kDenseRowDivisor;
        std::vector<bool> dense(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            dense[static_cast<size_t>(y)] = cv::countNonZero(component.row(y)) > denseLimit;
        for (int y = 0; y + 1 < h; ++y) {
            if (dense[static_cast<size_t>(y + 1)] != dense[static_cast<size_t>(y)]) {
                cv::line(component, cv::Point(0, y), cv::Point(w - 1, y), cv::Scalar(kCut), 1, cv::LINE_4);
            }
        }
    } else {
        cv::line(component, cv::Point(0, 0), cv::Point(w - 1, h - 1), cv::Scalar(kCut), 1, cv::LINE_4);
        cv::line(component, cv::Point(0, h - 1), cv::Point(w - 1, 0), cv::Scalar(kCut), 1, cv::LINE_4);
    }
    return component;
}

bool CImageAlgorithmRemoveBlackBorder::AnalyseLongLineHorizontal(const cv::Mat& mask, const cv::Rect& R,
                                                                 int A, int lineWidth) {
    if (!Usable(mask, R) || A <= 0) return false;
    const int rows = mask.rows;
    const int cols = mask.cols;
    const int c = lineWidth;
    if (c < R.height) {
        if (!(R.width > kHalfSpan * cols)) return false;
        if (OwnShare(mask, R, A) < kOwnInk && R.width < kMostSpan * cols) return false;
        if (!FillFitsThickness(Fill(A, R), R.height, c)) return false;
    } else {
        // A thin line must hold most of the ink of a window reaching four line widths beyond it
        // (towards the page edge it lies at, or away from it for the bottom edge).
        bool hasWindow = false;
        int top = 0;
        if (R.y < kEdgeShare * rows) {
            top = std::max(0, R.y - kWindowReach * c);
            hasWindow = true;
        } else if (R.y + R.height > (1.0 - kEdgeShare) * rows) {
            top = std::max(0, R.y + kWindowReach * c);
            hasWindow = true;
        }
        if (hasWindow) {
            cv::Rect window(R.x, top, R.width, R.height + kWindowReach * c);
            if (window.y + window.height >= rows) window.height = rows - window.y;
            if (window.width > 0 && window.height > 0) {
                const int ink = algorithm::CountSetPixels(mask, window);
                if (ink > 0 && static_cast<double>(A) / ink < kLineAlone) return false;
            }
        }
    }
    if (!AnalyseNeighborRegionVertical(mask, R, A)) return false;
    borderRegions.push_back(R);
    return true;
}

bool CImageAlgorithmRemoveBlackBorder::AnalyseLongLineVertical(const cv::Mat& mask, const cv::Rect& R, int A,
                                                               int lineWidth) {
    if (!Usable(mask, R) || A <= 0) return false;
    const int rows = mask.rows;
    const int c = lineWidth;
    if (c < R.width) {
        if (!(R.height > kHalfSpan * rows)) return false;
        if (OwnShare(mask, R, A) < kOwnInk && R.height < kMostSpan * rows) return false;
        if (!FillFitsThickness(Fill(A, R), R.width, c)) return false;
    }
    if (!AnalyseNeighborRegionHorizontal(mask, R, A)) return false;
    borderRegions.push_back(R);
    return true;
}

bool CImageAlgorithmRemoveBlackBorder::AnalyseSolidBorder(const cv::Mat& mask, const cv::Rect& R, int A,
                                                          int nearDistance) {
    if (!Usable(mask, R) || A <= 0) return false;
    const int rows = mask.rows;
    const int cols = mask.cols;
    const int n = nearDistance;
    if (!(R.x < n || R.y < n || rows - R.y - R.height <= n || cols - R.x - R.width <= n)) return false;
    if (Fill(A, R) > kSolidFill && OwnShare(mask, R, A) > kSolidOwnInk) {
        borderRegions.push_back(R);
        return true;
    }
    return false;
}

#include "ScanPages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "TestPages.h"

namespace testpages {

namespace {

constexpr double kFull = 255.0;
// Text block margins of each page of a double-page scan, as fractions of the page's size.
constexpr double kPageMarginFraction = 0.1;
// Width of the soft shadow on each side of a gutter line, pixels, and its darkest level drop.
constexpr int kShadowWidthPx = 40;
constexpr double kShadowDepth = 40.0;

cv::Mat ToChannels(const cv::Mat& grey, int channels) {
    if (channels != 3) return grey;
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

}  // namespace

SheetOnBed DrawSheetOnBed(const SheetOnBedOptions& options) {
    SheetOnBed result;
    TextPageOptions text;
    text.rows = options.sheetRows;
    text.cols = options.sheetCols;
    text.marginLeft = text.marginRight = options.sheetCols / 10;
    text.marginTop = text.marginBottom = options.sheetRows / 10;
    text.seed = options.seed;
    const cv::Mat sheet = DrawTextPage(text);

    // Sheet coordinates -> scan coordinates: turn about the sheet centre, then move the centre.
    // getRotationMatrix2D turns counter-clockwise on screen for a positive angle; a positive turn
    // here lowers the right end of the top edge, hence the negated angle.
    const cv::Point2f sheetCentre(static_cast<float>(options.sheetCols - 1) / 2.0f,
                                  static_cast<float>(options.sheetRows - 1) / 2.0f);
    cv::Mat forward = cv::getRotationMatrix2D(sheetCentre, -options.turnDegrees, 1.0);
    const cv::Point2f scanCentre(static_cast<float>(options.cols - 1) / 2.0f + options.offset.x,
                                 static_cast<float>(options.rows - 1) / 2.0f + options.offset.y);
    forward.at<double>(0, 2) += scanCentre.x - sheetCentre.x;
    forward.at<double>(1, 2) += scanCentre.y - sheetCentre.y;

    const cv::Size size(options.cols, options.rows);
    cv::Mat warped;
    cv::Mat coverage;
    cv::warpAffine(sheet, warped, forward, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::warpAffine(cv::Mat(sheet.size(), CV_8UC1, cv::Scalar(kFull)), coverage, forward, size,
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));

    cv::Mat bed(size, CV_32FC1, cv::Scalar(options.bedLevel));
    if (options.bedNoiseSigma > 0.0) {
        cv::Mat noise(size, CV_32FC1);
        cv::RNG rng(options.seed);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, options.bedNoiseSigma);
        bed += noise;
    }
    // The warped sheet already carries its coverage (it was warped over black); the bed shows
    // through the rest.
    cv::Mat coverageF;
    coverage.convertTo(coverageF, CV_32F, 1.0 / kFull);
    cv::Mat scan;
    warped.convertTo(scan, CV_32F);
    scan += bed.mul(1.0 - coverageF);
    cv::Mat grey;
    scan.convertTo(grey, CV_8U);
    result.image = ToChannels(grey, options.channels);

    const float w = static_cast<float>(options.sheetCols);
    const float h = static_cast<float>(options.sheetRows);
    const std::array<cv::Point2f, 4> sheetCorners{cv::Point2f(-0.5f, -0.5f), cv::Point2f(w - 0.5f, -0.5f),
                                                  cv::Point2f(w - 0.5f, h - 0.5f),
                                                  cv::Point2f(-0.5f, h - 0.5f)};
    for (size_t i = 0; i < sheetCorners.size(); ++i) {
        const cv::Point2f& p = sheetCorners[i];
        result.corners[i] =
            cv::Point2f(static_cast<float>(forward.at<double>(0, 0) * p.x + forward.at<double>(0, 1) * p.y +
                                           forward.at<double>(0, 2)),
                        static_cast<float>(forward.at<double>(1, 0) * p.x + forward.at<double>(1, 1) * p.y +
                                           forward.at<double>(1, 2)));
    }
    return result;
}

DoublePage DrawDoublePage(const DoublePageOptions& options) {
    DoublePage result;
    result.vertical = options.cols >= options.rows;
    // Pages lie along the long side, each drawn upright in its own slot.
    const int longSide = std::max(options.rows, options.cols);
    const int cut = options.cutAt >= 0 ? options.cutAt : longSide / 2;
    result.cut = cut;

    cv::Mat scan(options.rows, options.cols, CV_8UC1, cv::Scalar(kFull));
    // The two page slots in scan coordinates.
    const cv::Rect first =
        result.vertical ? cv::Rect(0, 0, cut, options.rows) : cv::Rect(0, 0, options.cols, cut);
    const cv::Rect second = result.vertical ? cv::Rect(cut, 0, options.cols - cut, options.rows)
                                            : cv::Rect(0, cut, options.cols, options.rows - cut);
    unsigned seed = options.seed;
    for (const cv::Rect& slot : {first, second}) {
        if (slot.width <= 0 || slot.height <= 0) continue;
        TextPageOptions text;
        text.rows = slot.height;
        text.cols = slot.width;
        text.marginLeft = text.marginRight = static_cast<int>(slot.width * kPageMarginFraction);
        text.marginTop = text.marginBottom = static_cast<int>(slot.height * kPageMarginFraction);
        text.seed = seed++;
        DrawTextPage(text).copyTo(scan(slot));
    }

    if (options.gutter == GutterStyle::Line) {
        // A shadow darkening towards the fold, then the fold line itself.
        for (int d = kShadowWidthPx; d >= 1; --d) {
            const double level = kFull - kShadowDepth * (1.0 - static_cast<double>(d) / kShadowWidthPx);
            const int from = cut - options.gutterWidth / 2 - d;
            const int to = cut + (options.gutterWidth + 1) / 2 + d - 1;
            for (int at : {from, to}) {
                if (at < 0 || at >= longSide) continue;
                const cv::Rect band =
                    result.vertical ? cv::Rect(at, 0, 1, options.rows) : cv::Rect(0, at, options.cols, 1);
                cv::Mat view = scan(band);
                cv::min(view, cv::Scalar(level), view);
            }
        }
        const int start = std::max(0, cut - options.gutterWidth / 2);
        const int width = std::min(options.gutterWidth, longSide - start);
        if (width > 0) {
            const cv::Rect line = result.vertical ? cv::Rect(start, 0, width, options.rows)
                                                  : cv::Rect(0, start, options.cols, width);
            scan(line).setTo(cv::Scalar(options.gutterLevel));
        }
    }

    const cv::Scalar bed(options.bedLevel);
    if (options.bedBefore > 0) {
        const int n = std::min(options.bedBefore, longSide);
        scan(result.vertical ? cv::Rect(0, 0, n, options.rows) : cv::Rect(0, 0, options.cols, n)).setTo(bed);
    }
    if (options.bedAfter > 0) {
        const int n = std::min(options.bedAfter, longSide);
        scan(result.vertical ? cv::Rect(options.cols - n, 0, n, options.rows)
                             : cv::Rect(0, options.rows - n, options.cols, n))
            .setTo(bed);
    }
    result.image = ToChannels(scan, options.channels);
    return result;
}

}  // namespace testpages

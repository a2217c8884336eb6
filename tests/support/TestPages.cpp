#include "TestPages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace testpages {

namespace {

constexpr int kFont = cv::FONT_HERSHEY_SIMPLEX;
constexpr int kMinWordLetters = 2;
constexpr int kMaxWordLetters = 10;
constexpr int kMaxRaggedPx = 300;    // a line may end up to this far before the right margin
constexpr int kParagraphEvery = 9;   // on average one short closing line per this many lines
constexpr int kRuleThicknessPx = 6;  // thickness of the bars of DrawHorizontalRulesPage
const cv::Scalar kInk = cv::Scalar::all(0);
const cv::Scalar kPaper = cv::Scalar::all(255);
const cv::Scalar kStampRed(40, 40, 220);  // BGR: a scanned red seal
const cv::Scalar kBlotInk = cv::Scalar::all(25);

std::string RandomWord(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(kMinWordLetters, kMaxWordLetters);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string word(static_cast<size_t>(length(rng)), 'a');
    for (char& c : word) c = static_cast<char>('a' + letter(rng));
    return word;
}

cv::Mat BlankPage(int rows, int cols, int channels) {
    return cv::Mat(rows, cols, channels == 3 ? CV_8UC3 : CV_8UC1, kPaper);
}

// Bounding box of the pixels that differ between two views of the same size and type.
cv::Rect ChangedBox(const cv::Mat& before, const cv::Mat& after) {
    cv::Mat changed;
    cv::absdiff(before, after, changed);
    if (changed.channels() > 1) {
        // One sample per pixel: the largest change over its channels.
        cv::reduce(changed.reshape(1, static_cast<int>(changed.total())), changed, 1, cv::REDUCE_MAX);
        changed = changed.reshape(1, before.rows);
    }
    std::vector<cv::Point> points;
    cv::findNonZero(changed, points);
    return points.empty() ? cv::Rect() : cv::boundingRect(points);
}

int ScaledPixels(int pixelsAt300Dpi, double factor) {
    return std::max(1, static_cast<int>(std::lround(pixelsAt300Dpi * factor)));
}

}  // namespace

cv::Mat DrawTextPage(const TextPageOptions& options) {
    cv::Mat page = BlankPage(options.rows, options.cols, options.channels);
    std::mt19937 rng(options.seed);
    std::uniform_int_distribution<int> ragged(0, kMaxRaggedPx);
    std::uniform_int_distribution<int> paragraph(0, kParagraphEvery - 1);

    const int right = options.cols - options.marginRight;
    int spaceWidth = 0;
    {
        int baseline = 0;
        spaceWidth = cv::getTextSize(" ", kFont, options.fontScale, options.thickness, &baseline).width;
    }
    for (int y = options.marginTop + options.lineSpacing; y <= options.rows - options.marginBottom;
         y += options.lineSpacing) {
        // A paragraph's last line stops about half-way; other lines end raggedly near the margin.
        const bool closing = paragraph(rng) == 0;
        const int lineEnd = closing ? options.marginLeft + (right - options.marginLeft) / 2 - ragged(rng)
                                    : right - ragged(rng);
        int x = options.marginLeft;
        bool first = true;
        while (true) {
            const std::string word = RandomWord(rng);
            int baseline = 0;
            const int width =
                cv::getTextSize(word, kFont, options.fontScale, options.thickness, &baseline).width;
            const int start = first ? x : x + spaceWidth;
            if (!first && start + width > lineEnd) break;
            if (first && start + width > right) break;  // page too narrow for even one word
            cv::putText(page, word, cv::Point(start, y), kFont, options.fontScale, kInk, options.thickness,
                        cv::LINE_AA);
            x = start + width;
            first = false;
        }
    }
    return page;
}

TextPageOptions TextPageOptionsAtDpi(int dpi) {
    const double factor = static_cast<double>(dpi) / kReferenceDpi;
    const TextPageOptions reference;
    TextPageOptions options;
    options.rows = ScaledPixels(reference.rows, factor);
    options.cols = ScaledPixels(reference.cols, factor);
    options.marginLeft = ScaledPixels(reference.marginLeft, factor);
    options.marginTop = ScaledPixels(reference.marginTop, factor);
    options.marginRight = ScaledPixels(reference.marginRight, factor);
    options.marginBottom = ScaledPixels(reference.marginBottom, factor);
    options.lineSpacing = ScaledPixels(reference.lineSpacing, factor);
    options.fontScale = reference.fontScale * factor;
    options.thickness = ScaledPixels(reference.thickness, factor);
    return options;
}

cv::Mat DrawTextPageAtDpi(int dpi, double skewDegrees) {
    return SkewPage(DrawTextPage(TextPageOptionsAtDpi(dpi)), skewDegrees);
}

cv::Mat SkewPage(const cv::Mat& page, double skewDegrees) {
    if (page.empty()) return cv::Mat();
    // getRotationMatrix2D turns content counter-clockwise on screen for a positive angle, which
    // lifts the right end of a line; a positive skew lowers it, hence the negated angle.
    const cv::Point2f centre(static_cast<float>(page.cols - 1) / 2.0f,
                             static_cast<float>(page.rows - 1) / 2.0f);
    const cv::Mat rotation = cv::getRotationMatrix2D(centre, -skewDegrees, 1.0);
    cv::Mat skewed;
    cv::warpAffine(page, skewed, rotation, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, kPaper);
    return skewed;
}

std::vector<cv::Rect> AddBlackBorder(cv::Mat& page, int left, int top, int right, int bottom) {
    std::vector<cv::Rect> painted;
    if (page.empty()) return painted;
    const int rows = page.rows;
    const int cols = page.cols;
    if (left > 0) painted.emplace_back(0, 0, std::min(left, cols), rows);
    if (top > 0) painted.emplace_back(0, 0, cols, std::min(top, rows));
    if (right > 0) {
        const int w = std::min(right, cols);
        painted.emplace_back(cols - w, 0, w, rows);
    }
    if (bottom > 0) {
        const int h = std::min(bottom, rows);
        painted.emplace_back(0, rows - h, cols, h);
    }
    for (const cv::Rect& side : painted) cv::rectangle(page, side, kInk, cv::FILLED);
    return painted;
}

Disc AddDisc(cv::Mat& page, cv::Point centre, int radius) {
    if (page.empty() || radius <= 0) return Disc{centre, 0};
    cv::circle(page, centre, radius, kInk, cv::FILLED, cv::LINE_AA);
    return Disc{centre, radius};
}

cv::Rect AddRedStamp(cv::Mat& page, cv::Point centre, int radius, int thickness) {
    if (page.empty() || page.channels() != 3 || radius <= 0) return cv::Rect();
    // Only the square around the ring (with a margin for its thickness and smoothing) can change.
    const int reach = radius + std::max(1, thickness) + 2;
    const cv::Rect around = cv::Rect(centre.x - reach, centre.y - reach, 2 * reach + 1, 2 * reach + 1) &
                            cv::Rect(0, 0, page.cols, page.rows);
    if (around.empty()) return cv::Rect();
    const cv::Mat before = page(around).clone();
    cv::circle(page, centre, radius, kStampRed, std::max(1, thickness), cv::LINE_AA);
    const cv::Rect changed = ChangedBox(before, page(around));
    return changed.empty() ? cv::Rect() : changed + around.tl();
}

cv::Rect AddBlot(cv::Mat& page, const cv::Rect& area, unsigned seed) {
    if (page.empty()) return cv::Rect();
    const cv::Rect clipped = area & cv::Rect(0, 0, page.cols, page.rows);
    if (clipped.width <= 0 || clipped.height <= 0) return cv::Rect();
    const cv::Mat before = page(clipped).clone();
    // A union of overlapping ellipses, with one ellipse covering the centre so the blot is one
    // connected piece. Drawn into the area's view of the page: no ink falls outside the area.
    constexpr int kLobes = 7;
    cv::Mat canvas = page(clipped);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const cv::Point centre(area.x + area.width / 2 - clipped.x, area.y + area.height / 2 - clipped.y);
    const cv::Size half(std::max(1, area.width / 2), std::max(1, area.height / 2));
    cv::ellipse(canvas, centre, cv::Size(std::max(1, half.width * 3 / 5), std::max(1, half.height * 3 / 5)),
                0, 0, 360, kBlotInk, cv::FILLED, cv::LINE_AA);
    for (int i = 0; i < kLobes; ++i) {
        const int ax = std::max(1, static_cast<int>(half.width * (0.25 + 0.2 * unit(rng))));
        const int ay = std::max(1, static_cast<int>(half.height * (0.25 + 0.2 * unit(rng))));
        const cv::Point lobe(area.x - clipped.x + ax + static_cast<int>((area.width - 2 * ax) * unit(rng)),
                             area.y - clipped.y + ay + static_cast<int>((area.height - 2 * ay) * unit(rng)));
        const double angle = 60.0 * unit(rng) - 30.0;  // tilted lobes, degrees
        cv::ellipse(canvas, lobe, cv::Size(ax, ay), angle, 0, 360, kBlotInk, cv::FILLED, cv::LINE_AA);
        cv::line(canvas, centre, lobe, kBlotInk, std::max(3, std::min(ax, ay)), cv::LINE_AA);
    }
    const cv::Rect changed = ChangedBox(before, canvas);
    return changed.empty() ? cv::Rect() : changed + clipped.tl();
}

cv::Mat DrawHorizontalRulesPage(int rows, int cols, int lineCount) {
    cv::Mat page = BlankPage(rows, cols, 1);
    if (lineCount <= 0) return page;
    // Bars laid out like the lines of a text block (same margins as DrawTextPage's defaults),
    // ragged on the right; every bar is exactly horizontal.
    const TextPageOptions layout;
    const int left = std::min(layout.marginLeft, cols / 10);
    const int right = cols - std::min(layout.marginRight, cols / 10);
    const int top = std::min(layout.marginTop, rows / 10);
    const int bottom = rows - std::min(layout.marginBottom, rows / 10);
    const int spacing = std::max(1, (bottom - top) / lineCount);
    std::mt19937 rng(layout.seed);
    std::uniform_int_distribution<int> ragged(0, std::max(0, (right - left) / 8));
    for (int i = 0; i < lineCount; ++i) {
        const int y = top + i * spacing + spacing / 2;
        const int end = right - ragged(rng);
        cv::rectangle(page, cv::Rect(left, y, std::max(1, end - left), kRuleThicknessPx), kInk, cv::FILLED);
    }
    return page;
}

}  // namespace testpages

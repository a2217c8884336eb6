/*
 * Composes synthetic scans with known defects from the TestPages drawing primitives, plus truth
 * masks that say which pixels are text and which each defect made. Sizes are given for 300 dpi and
 * scaled by AtDpi. Each random step draws from a seed derived from the caller's seed, so the same
 * seed gives the same pixels. For truth, each sample keeps a clone of its page before a defect and
 * compares it afterwards: NewInk for pixels that became darker than grey 128, and Recoloured for
 * the stamp. Sensor noise is added after the masks are taken, and AddTruth does nothing unless
 * withTruth is set. Asking for truth therefore leaves the drawn pixels as they are.
 */
#include "SamplePages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>

#include "TestPages.h"

namespace testpages {
namespace {

// Scales a length given at 300 dpi and rounds it, never going below 1. For example, 38 at 100 dpi
// gives 12.67, which rounds to 13.
int AtDpi(int pixelsAt300Dpi, int dpi) {
    return std::max(1, static_cast<int>(std::lround(pixelsAt300Dpi * dpi / 300.0)));
}

// Old paper is not white: a faint warm tint on a colour page.
void TintPaper(cv::Mat& colourPage) { colourPage = colourPage.mul(cv::Scalar(0.93, 0.96, 0.98, 1.0)); }

// Truth masks: a pixel is ink below this grey level (the drawn text is near 0, the paper near 255).
constexpr int kInkGreyLevel = 128;
// A pixel was recoloured by a defect when its channels moved by this much in sum (grey levels).
constexpr int kRecolouredSum = 60;

// Only three-channel pages are converted to grey. The result is 255 where the grey level is below
// 128 and 0 elsewhere.
cv::Mat InkOf(const cv::Mat& page) {
    cv::Mat grey = page;
    if (page.channels() == 3) cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    return grey < kInkGreyLevel;
}

// The pixels a defect drawn between before and after turned into ink.
cv::Mat NewInk(const cv::Mat& before, const cv::Mat& after) { return InkOf(after) & ~InkOf(before); }

// The per-channel absolute differences are summed into one channel by the [1 1 1] transform. A
// pixel moving from (240,245,250) to (40,40,220) sums to 200+205+30 = 435, which saturates at 255
// and is still above 60.
cv::Mat Recoloured(const cv::Mat& before, const cv::Mat& after) {
    cv::Mat difference;
    cv::absdiff(before, after, difference);
    cv::Mat sum;
    cv::transform(difference, sum, cv::Matx13f(1.0f, 1.0f, 1.0f));
    return sum > kRecolouredSum;
}

// Does nothing unless truth was asked for, so the drawing steps are the same either way.
void AddTruth(SamplePage& sample, bool withTruth, const std::string& what, int page, const cv::Mat& mask) {
    if (withTruth) sample.truth.push_back({what, page, mask});
}

}  // namespace

std::vector<cv::Rect> AddSpecks(cv::Mat& page, int count, unsigned seed) {
    std::vector<cv::Rect> specks;
    // An empty page or a count of zero or less returns no boxes.
    if (page.empty() || count <= 0) return specks;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(0, page.cols - 1);
    std::uniform_int_distribution<int> y(0, page.rows - 1);
    std::uniform_int_distribution<int> size(2, 6);
    for (int i = 0; i < count; ++i) {
        const int side = size(rng);
        // Each corner is drawn inside the page, and the box is clipped to it, so the returned
        // boxes are the clipped ones.
        const cv::Rect speck = cv::Rect(x(rng), y(rng), side, side) & cv::Rect(0, 0, page.cols, page.rows);
        if (speck.empty()) continue;
        // A filled ellipse of grey 20 is centred in the clipped box. Its half-axes are at least 1,
        // so even a 2-pixel speck is drawn.
        cv::ellipse(page, (speck.tl() + speck.br()) / 2,
                    cv::Size(std::max(1, speck.width / 2), std::max(1, speck.height / 2)), 0, 0, 360,
                    cv::Scalar::all(20), cv::FILLED);
        specks.push_back(speck);
    }
    return specks;
}

void AddSensorNoise(cv::Mat& page, double sigma, unsigned seed) {
    if (page.empty() || sigma <= 0.0) return;
    // The noise is kept as signed 16-bit, so negative values survive the addition. Converting back
    // to the page type then saturates the result to 0..255.
    cv::Mat noise(page.size(), CV_MAKETYPE(CV_16S, page.channels()));
    // Reseeding the calling thread's OpenCV RNG makes the noise repeat for a given seed.
    cv::theRNG().state = seed;
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(sigma));
    cv::Mat wide;
    page.convertTo(wide, noise.type());
    wide += noise;
    wide.convertTo(page, page.type());
}

cv::Mat PlaceOnDarkBed(const cv::Mat& page, double angleDegrees, int margin, int bed) {
    if (page.empty()) return {};
    // The canvas is filled with the bed's grey. BORDER_TRANSPARENT below leaves those pixels
    // wherever no page pixel maps to them.
    cv::Mat canvas(page.rows + 2 * margin, page.cols + 2 * margin, page.type(), cv::Scalar::all(bed));
    const cv::Point2f centre(canvas.cols / 2.0f, canvas.rows / 2.0f);
    cv::Mat shifted = cv::Mat::eye(2, 3, CV_64F);
    shifted.at<double>(0, 2) = margin;
    shifted.at<double>(1, 2) = margin;
    // The angle is negated because OpenCV counts a positive angle as counter-clockwise, so a
    // positive angleDegrees turns the page clockwise.
    cv::Mat turn = cv::getRotationMatrix2D(centre, -angleDegrees, 1.0);
    // turn after shift: [R | t] * [I | s] = [R | R s + t]
    cv::Mat linear = turn(cv::Rect(0, 0, 2, 2));
    // Composes the margin shift s with the rotation [R | t] into a single warp, so the page is
    // resampled only once.
    cv::Mat offset = linear * shifted.col(2) + turn.col(2);
    cv::Mat transform;
    cv::hconcat(linear, offset, transform);
    cv::warpAffine(page, canvas, transform, canvas.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    return canvas;
}

cv::Mat DrawDoublePageScan(const cv::Mat& left, const cv::Mat& right, int gutterWidth) {
    // Pages that are empty or of different types give an empty Mat. The gutter is at least 2
    // pixels wide.
    if (left.empty() || right.empty() || left.type() != right.type()) return {};
    const int rows = std::max(left.rows, right.rows);
    const int gutter = std::max(2, gutterWidth);
    // The canvas is white, so the shorter page leaves white paper below it.
    cv::Mat canvas(rows, left.cols + gutter + right.cols, left.type(), cv::Scalar::all(255));
    left.copyTo(canvas(cv::Rect(0, 0, left.cols, left.rows)));
    right.copyTo(canvas(cv::Rect(left.cols + gutter, 0, right.cols, right.rows)));
    // The fold darkens towards its middle, as the paper bends away from the glass.
    const double middle = left.cols + gutter / 2.0;
    const int from = std::max(0, left.cols - gutter);
    const int to = std::min(canvas.cols, left.cols + 2 * gutter);
    for (int x = from; x < to; ++x) {
        const double distance = std::fabs(x + 0.5 - middle) / (1.5 * gutter);
        const double shade = std::clamp(distance, 0.0, 1.0);
        const double factor = 0.15 + 0.85 * shade * shade;
        cv::Mat column = canvas.col(x);
        // Scaling in place darkens any text inside the fold as well as the paper.
        column.convertTo(column, -1, factor);
    }
    return canvas;
}

std::vector<SamplePage> DrawSampleSet(int dpi, unsigned seed, bool withTruth) {
    std::vector<SamplePage> set;
    // Each page gets the seed seed × 100 + pageSeed, so the pages differ from one another while
    // still depending on the caller's seed.
    auto textPage = [&](unsigned pageSeed) {
        TextPageOptions options = TextPageOptionsAtDpi(dpi);
        options.seed = seed * 100 + pageSeed;
        return DrawTextPage(options);
    };

    {
        SamplePage sample{
            "skewed-with-borders.png", {}, "skewed 1.8 deg, black scanner borders left and top", {}};
        cv::Mat page = SkewPage(textPage(1), 1.8);
        // This clone of the text before the borders is drawn lets NewInk pick out only the pixels
        // the borders darkened.
        const cv::Mat text = page.clone();
        AddBlackBorder(page, AtDpi(90, dpi), AtDpi(60, dpi), 0, 0);
        AddTruth(sample, withTruth, "text", 0, InkOf(text));
        AddTruth(sample, withTruth, "borders", 0, NewInk(text, page));
        // Noise comes after the truth masks, so the masks hold no noise.
        AddSensorNoise(page, 4.0, seed + 1);
        sample.pages = {page};
        set.push_back(sample);
    }
    {
        SamplePage sample{"punch-holes.png", {}, "three punch holes in the left margin", {}};
        cv::Mat page = textPage(2);
        const cv::Mat text = page.clone();
        const int radius = AtDpi(38, dpi);
        // The hole centres are given as 300-dpi rows and scaled like every other length.
        for (int y : {700, 1754, 2808}) AddDisc(page, cv::Point(AtDpi(120, dpi), AtDpi(y, dpi)), radius);
        AddTruth(sample, withTruth, "text", 0, InkOf(text));
        AddTruth(sample, withTruth, "holes", 0, NewInk(text, page));
        AddSensorNoise(page, 4.0, seed + 2);
        sample.pages = {page};
        set.push_back(sample);
    }
    {
        SamplePage sample{"specks.png", {}, "dust specks and a blot, skewed -0.8 deg", {}};
        cv::Mat page = SkewPage(textPage(3), -0.8);
        const cv::Mat text = page.clone();
        AddSpecks(page, 160, seed + 3);
        // This snapshot separates the two defects: the blot mask holds only pixels that the blot
        // darkened and no speck had already.
        const cv::Mat specked = page.clone();
        const cv::Rect blot(AtDpi(1900, dpi), AtDpi(3200, dpi), AtDpi(110, dpi), AtDpi(110, dpi));
        AddBlot(page, blot, seed + 3);
        AddTruth(sample, withTruth, "text", 0, InkOf(text));
        AddTruth(sample, withTruth, "specks", 0, NewInk(text, specked));
        AddTruth(sample, withTruth, "blot", 0, NewInk(specked, page));
        sample.pages = {page};
        set.push_back(sample);
    }
    {
        SamplePage sample{"red-stamp.jpg", {}, "red round stamp over the text, yellowed paper (JPEG)", {}};
        TextPageOptions options = TextPageOptionsAtDpi(dpi);
        options.seed = seed * 100 + 4;
        options.channels = 3;
        cv::Mat page = DrawTextPage(options);
        TintPaper(page);
        const cv::Mat text = page.clone();
        const cv::Point centre(AtDpi(1700, dpi), AtDpi(2900, dpi));
        AddRedStamp(page, centre, AtDpi(260, dpi), AtDpi(14, dpi));
        AddRedStamp(page, centre, AtDpi(200, dpi), AtDpi(5, dpi));
        cv::putText(page, "ARCHIVE", centre + cv::Point(-AtDpi(150, dpi), AtDpi(20, dpi)),
                    cv::FONT_HERSHEY_DUPLEX, 2.0 * dpi / 300.0, cv::Scalar(40, 40, 220), AtDpi(6, dpi),
                    cv::LINE_AA);
        if (withTruth) {
            // Where the ring covers a letter the page shows the stamp, not the letter.
            const cv::Mat stamp = Recoloured(text, page);
            // A letter pixel the stamp recoloured counts as stamp, so the text and stamp masks
            // share no pixel.
            AddTruth(sample, withTruth, "text", 0, InkOf(text) & ~stamp);
            AddTruth(sample, withTruth, "stamp", 0, stamp);
        }
        sample.pages = {page};
        set.push_back(sample);
    }
    {
        SamplePage sample{"double-page.png", {}, "two facing pages with a dark gutter", {}};
        cv::Mat left = textPage(5);
        cv::Mat right = textPage(6);
        cv::Mat book = DrawDoublePageScan(left, right, AtDpi(80, dpi));
        if (withTruth) {
            // The shaded fold is paper, not text.
            const cv::Mat blank(left.size(), left.type(), cv::Scalar::all(255));
            // The same double page is drawn from blank white pages. Fold columns shaded below grey
            // 128 (the middle reaches 0.15 × 255 ≈ 38) are then taken out of the text mask.
            const cv::Mat fold = InkOf(DrawDoublePageScan(blank, blank, AtDpi(80, dpi)));
            AddTruth(sample, withTruth, "text", 0, InkOf(book) & ~fold);
        }
        AddSensorNoise(book, 3.0, seed + 5);
        sample.pages = {book};
        set.push_back(sample);
    }
    {
        SamplePage sample{"on-dark-bed.png", {}, "page turned 1.5 deg on a dark scanner bed", {}};
        const cv::Mat text = textPage(7);
        cv::Mat page = PlaceOnDarkBed(text, 1.5, AtDpi(120, dpi));
        if (withTruth) {
            const cv::Mat blank(text.size(), text.type(), cv::Scalar::all(255));
            // A blank page placed the same way marks the bed, including the interpolated edge
            // pixels, as the dark pixels. Ink on the page minus the bed leaves the turned text.
            const cv::Mat bed = InkOf(PlaceOnDarkBed(blank, 1.5, AtDpi(120, dpi)));
            AddTruth(sample, withTruth, "text", 0, InkOf(page) & ~bed);
            AddTruth(sample, withTruth, "bed", 0, bed);
        }
        sample.pages = {page};
        set.push_back(sample);
    }
    {
        SamplePage sample{"booklet.tif", {}, "two-page TIFF: a skewed page, then one with two holes", {}};
        cv::Mat first = SkewPage(textPage(8), 1.1);
        cv::Mat second = textPage(9);
        const cv::Mat text = second.clone();
        AddDisc(second, cv::Point(AtDpi(120, dpi), AtDpi(900, dpi)), AtDpi(38, dpi));
        AddDisc(second, cv::Point(AtDpi(120, dpi), AtDpi(2600, dpi)), AtDpi(38, dpi));
        // The first page has no defect besides its skew, so its text mask is simply its ink.
        AddTruth(sample, withTruth, "text", 0, InkOf(first));
        AddTruth(sample, withTruth, "text", 1, InkOf(text));
        // The holes mask has page index 1, because the holes are drawn on the second page only.
        AddTruth(sample, withTruth, "holes", 1, NewInk(text, second));
        sample.pages = {first, second};
        set.push_back(sample);
    }
    return set;
}

}  // namespace testpages

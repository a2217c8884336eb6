// Red stamp removal inside a region of a colour page.
//
// Two rules find the red pixels of the region. The colour rule takes pixels whose red channel is
// high and clearly above green and blue (two bands: ordinary red ink, and bright red). The
// difference rule binarises the red channel (Otsu, or a fixed level for very bright regions),
// removes specks from it, and keeps the pixels where that binarisation is much brighter than the
// grey image: red ink is bright in the red channel but dark in grey, while black and grey ink is
// dark in both. When the two rules agree on most red pixels (how much depends on the page's
// size), or the difference mask is mostly black, their intersection is the stamp; otherwise the
// colour mask is refined by an adaptive threshold on the red levels, or taken as it is. Light
// pixels with a red tint (the stamp's faded rim) are added, and the stamp's pixels are set white
// in the output page.

#include "removal/CImageAlgorithmRemoveStamp.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <vector>

#include "common/CImageAlgorithmCommon.h"
#include "internal/GreyConversion.h"
#include "internal/GreyLevels.h"
#include "internal/InputCheck.h"
#include "internal/OtsuThreshold.h"
#include "internal/PageScale.h"

namespace {

constexpr uchar kSet = 255;

// The colour rule: (red, red - green, red - blue) minimums of the two bands united.
constexpr int kInkRed = 85;
constexpr int kInkRedOverGreen = 10;
constexpr int kInkRedOverBlue = 10;
constexpr int kBrightRed = 230;
constexpr int kBrightRedOverGreen = 10;
constexpr int kBrightRedOverBlue = 0;
// The faded rim: very light pixels with a red tint (red - green is not limited).
constexpr int kRimRed = 240;
constexpr int kRimRedOverGreen = -1;
constexpr int kRimRedOverBlue = 5;

// A region with fewer red pixels holds no stamp.
constexpr int kMinRedPixels = 20;

// The difference rule: nominal Otsu level (replaced by Otsu's); when Otsu's level is this bright
// or brighter the red channel is cut at a fixed level instead; a pixel is red ink where the
// binarised red channel exceeds the grey level by more than kMinRedOverGrey.
constexpr int kOtsuTooBright = 180;
constexpr double kBrightRegionLevel = 160.0;
constexpr int kMinRedOverGrey = 20;

// The choice between the rules: agreement (shared pixels / red pixels) needed for the
// intersection at once, and the agreement below which it counts as low for the page's size
// (page long side / 3508).
constexpr double kStrongAgreement = 0.85;
struct AgreementBand {
    float minSize;    // page size factor from (inclusive)
    double lowBelow;  // agreement below this is low
};
constexpr std::array<AgreementBand, 4> kAgreementBands = {{
    {0.8f, 0.8},
    {0.6f, 0.75},
    {0.3f, 0.7},
    {0.0f, 0.6},
}};
// Above this agreement the adaptive binarisation of the red levels is tried; it is taken when it
// keeps at least kMinBinarisedShare of the red pixels.
constexpr double kSomeAgreement = 0.5;
constexpr double kMinBinarisedShare = 0.8;

// BinarizeRedPixel: the first level whose bin rises by kHistogramRise over a previous bin of
// more than kHistogramFloor pixels; never above kMaxRedLevel.
constexpr float kHistogramFloor = 20.0f;
constexpr float kHistogramRise = 10.0f;
constexpr int kMaxRedLevel = 155;

// FilterNoise: a component is kept when it has at least kSpeckMinArea pixels, is more than one
// pixel wide and high, and has more than kSpeckSmallArea pixels or a box of kSpeckMinSide^2.
constexpr int kSpeckMinArea = 9;
constexpr int kSpeckSmallArea = 15;
constexpr int kSpeckMinSide = 3;
// FillLittleRegion: the same with smaller limits.
constexpr int kHoleMinArea = 4;
constexpr int kHoleSmallArea = 8;
constexpr int kHoleMinSide = 2;

constexpr int kConnectivity = 8;

bool IsOneChannel8Bit(const cv::Mat& plane) { return !plane.empty() && plane.type() == CV_8UC1; }

int CountSet(const cv::Mat& mask) { return cv::countNonZero(mask); }

// Fills the bounding box of every component (8-connected) of the set pixels of components that
// keep() rejects with value, on mask.
template <typename Keep>
void FillRejectedComponents(const cv::Mat& components, cv::Mat& mask, uchar value, Keep keep) {
    cv::Mat labels, stats, centroids;
    const int count =
        cv::connectedComponentsWithStats(components, labels, stats, centroids, kConnectivity, CV_32S);
    for (int label = 1; label < count; ++label) {
        const int* s = stats.ptr<int>(label);
        const int w = s[cv::CC_STAT_WIDTH];
        const int h = s[cv::CC_STAT_HEIGHT];
        if (keep(s[cv::CC_STAT_AREA], w, h)) continue;
        mask(cv::Rect(s[cv::CC_STAT_LEFT], s[cv::CC_STAT_TOP], w, h)).setTo(value);
    }
}

// The region must lie inside the page and end before its last column and row.
bool IsUsableRegion(const cv::Rect& rect, const cv::Mat& page) {
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0) return false;
    return static_cast<long long>(rect.x) + rect.width < page.cols &&
           static_cast<long long>(rect.y) + rect.height < page.rows;
}

bool IsLowAgreement(float pageSize, double agreement) {
    for (const AgreementBand& band : kAgreementBands) {
        if (pageSize >= band.minSize) return agreement < band.lowBelow;
    }
    return agreement < kAgreementBands.back().lowBelow;  // a negative size cannot occur
}

}  // namespace

CImageAlgorithmRemoveStamp::CImageAlgorithmRemoveStamp() = default;
CImageAlgorithmRemoveStamp::~CImageAlgorithmRemoveStamp() = default;
CImageAlgorithmRemoveStamp::CImageAlgorithmRemoveStamp(const CImageAlgorithmRemoveStamp&) = default;
CImageAlgorithmRemoveStamp& CImageAlgorithmRemoveStamp::operator=(const CImageAlgorithmRemoveStamp&) =
    default;

bool CImageAlgorithmRemoveStamp::Excute(cv::Mat& image, cv::Rect& rect, cv::Mat& out) {
    if (algorithm::CheckInput(image, algorithm::kGreyBgrOrBgraPage) == algorithm::InputFit::Empty)
        return false;
    return RemoveStamp(image, rect, out);
}

bool CImageAlgorithmRemoveStamp::RemoveStamp(cv::Mat& image, cv::Rect& rect, cv::Mat& out) {
    // Grey pages hold no red; a page of another depth or channel count is refused rather than
    // handed to the image library. A region reaching outside the page is refused as well (it
    // would make the image library raise its error).
    if (algorithm::CheckInput(image, algorithm::kGreyBgrOrBgraPage) != algorithm::InputFit::Accepted)
        return false;
    if (image.channels() == 1 || !IsUsableRegion(rect, image)) return false;

    const cv::Mat region = image(rect);
    std::vector<cv::Mat> planes;
    cv::split(region, planes);
    const cv::Mat& blue = planes[0];
    const cv::Mat& green = planes[1];
    const cv::Mat& red = planes[2];
    cv::Mat redMinusBlue, redMinusGreen;
    cv::subtract(red, blue, redMinusBlue);  // saturates at 0
    cv::subtract(red, green, redMinusGreen);

    cv::Mat redMask =
        ExtractRedPixel(red, kInkRed, redMinusGreen, kInkRedOverGreen, redMinusBlue, kInkRedOverBlue);
    cv::add(redMask,
            ExtractRedPixel(red, kBrightRed, redMinusGreen, kBrightRedOverGreen, redMinusBlue,
                            kBrightRedOverBlue),
            redMask);
    const int redCount = CountSet(redMask);
    if (redCount < kMinRedPixels) return false;

    const cv::Mat diffMask = DiffRedPixel(region, red, redMinusGreen, redMinusBlue, redMask);
    if (diffMask.empty()) return false;

    cv::Mat stampMask = ChooseBestRedPixel(image, red, redMask, diffMask, redCount);
    cv::add(stampMask,
            ExtractRedPixel(red, kRimRed, redMinusGreen, kRimRedOverGreen, redMinusBlue, kRimRedOverBlue),
            stampMask);
    const cv::Rect stampBox = cv::boundingRect(stampMask);

    // Only the region can change, so the placed mask is added to the region of out alone.
    if (out.empty() || out.size() != image.size() || out.type() != image.type()) out = image.clone();
    cv::Mat placed;
    cv::cvtColor(stampMask, placed, cv::COLOR_GRAY2BGR);
    cv::Mat outRegion = out(rect);
    cv::add(outRegion, placed, outRegion);  // saturates: stamp pixels become white

    rect.x += stampBox.x;
    rect.y += stampBox.y;
    rect.width = stampBox.width;
    rect.height = stampBox.height;
    return true;
}

cv::Mat CImageAlgorithmRemoveStamp::ExtractRedPixel(const cv::Mat& red, int rMin,
                                                    const cv::Mat& redMinusGreen, int rgMin,
                                                    const cv::Mat& redMinusBlue, int rbMin) {
    if (!IsOneChannel8Bit(red) || !IsOneChannel8Bit(redMinusGreen) || !IsOneChannel8Bit(redMinusBlue) ||
        redMinusGreen.size() != red.size() || redMinusBlue.size() != red.size()) {
        return cv::Mat();
    }
    cv::Mat mask(red.size(), CV_8UC1);
    for (int y = 0; y < red.rows; ++y) {
        const uchar* r = red.ptr<uchar>(y);
        const uchar* rg = redMinusGreen.ptr<uchar>(y);
        const uchar* rb = redMinusBlue.ptr<uchar>(y);
        uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < red.cols; ++x)
            m[x] = (r[x] >= rMin && rg[x] >= rgMin && rb[x] >= rbMin) ? kSet : 0;
    }
    return mask;
}

cv::Mat CImageAlgorithmRemoveStamp::DiffRedPixel(const cv::Mat& region, const cv::Mat& red, const cv::Mat&,
                                                 const cv::Mat&, const cv::Mat&) {
    if (region.empty() || region.channels() != 3 || region.depth() != CV_8U || !IsOneChannel8Bit(red) ||
        red.size() != region.size()) {
        return cv::Mat();
    }
    cv::Mat binarised;
    const int otsu = algorithm::OtsuThreshold(red);
    if (otsu >= kOtsuTooBright) {
        cv::threshold(red, binarised, kBrightRegionLevel, kSet, cv::THRESH_BINARY);
    } else {
        cv::threshold(red, binarised, otsu, kSet, cv::THRESH_BINARY);
    }
    FilterNoise(binarised, true);

    cv::Mat grey;
    algorithm::MakeBlueFirstGrey(region, grey);
    cv::Mat difference;
    cv::subtract(binarised, grey, difference);  // saturates at 0
    cv::Mat result;
    cv::threshold(difference, result, kMinRedOverGrey, kSet, cv::THRESH_BINARY);
    FillLittleRegion(result);
    return result;
}

cv::Mat CImageAlgorithmRemoveStamp::ChooseBestRedPixel(const cv::Mat& page, const cv::Mat& red,
                                                       const cv::Mat& redMask, const cv::Mat& diffMask,
                                                       int redCount) {
    if (redCount <= 0) return redMask.clone();
    cv::Mat both;
    cv::bitwise_and(redMask, diffMask, both);
    const double agreement = static_cast<double>(CountSet(both)) / redCount;
    const float pageSize = algorithm::LongSideScale(page);
    cv::Mat diffView = diffMask;  // the toolkit's predicate takes a non-const image; it only reads
    const bool darkDifference = CImageAlgorithmCommon::IsImageBackBlack(diffView);

    if ((darkDifference || agreement >= kStrongAgreement) && !IsLowAgreement(pageSize, agreement))
        return both;
    if (agreement > kSomeAgreement) {
        const cv::Mat binarised = BinarizeRedPixel(red, redMask);
        if (static_cast<double>(CountSet(binarised)) / redCount < kMinBinarisedShare) return redMask.clone();
        cv::Mat united;
        cv::add(both, binarised, united);
        return united;
    }
    return redMask.clone();
}

cv::Mat CImageAlgorithmRemoveStamp::BinarizeRedPixel(const cv::Mat& red, const cv::Mat& redMask) {
    const int channels[] = {0};
    const int histSize[] = {algorithm::kGreyLevels};
    const float range[] = {0.0f, static_cast<float>(algorithm::kGreyLevels)};
    const float* ranges[] = {range};
    cv::Mat histogram;
    cv::calcHist(&red, 1, channels, redMask, histogram, 1, histSize, ranges, true, false);

    int level = 0;
    for (int i = 1; i < algorithm::kGreyLevels; ++i) {
        const float previous = histogram.at<float>(i - 1);
        if (previous > kHistogramFloor && histogram.at<float>(i) - previous >= kHistogramRise) {
            level = i;
            break;
        }
    }
    level = std::min(level, kMaxRedLevel);

    cv::Mat result;
    cv::threshold(red, result, level, kSet, cv::THRESH_BINARY);
    cv::bitwise_and(result, redMask, result);
    return result;
}

void CImageAlgorithmRemoveStamp::FilterNoise(cv::Mat& mask, bool invert) {
    if (!IsOneChannel8Bit(mask)) return;
    cv::Mat components;  // labelled before any fill; the inverted mask is a new image
    if (invert) {
        cv::bitwise_not(mask, components);
    } else {
        components = mask;
    }
    FillRejectedComponents(components, mask, invert ? kSet : 0, [](int area, int w, int h) {
        return area >= kSpeckMinArea && w != 1 && h != 1 &&
               (area > kSpeckSmallArea || (w >= kSpeckMinSide && h >= kSpeckMinSide));
    });
}

void CImageAlgorithmRemoveStamp::FillLittleRegion(cv::Mat& mask) {
    if (!IsOneChannel8Bit(mask)) return;
    cv::Mat holes;
    cv::bitwise_not(mask, holes);
    FillRejectedComponents(holes, mask, kSet, [](int area, int w, int h) {
        return area >= kHoleMinArea && (area > kHoleSmallArea || (w >= kHoleMinSide && h >= kHoleMinSide));
    });
}

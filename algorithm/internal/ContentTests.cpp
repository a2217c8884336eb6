// Content tests. Each ink-counting test is written once over a counter (the live image or its
// integral), so both forms answer alike.

#include "internal/ContentTests.h"

#include <opencv2/imgproc.hpp>

#include <mutex>
#include <utility>

#include "internal/ImageChecks.h"
#include "internal/Rounding.h"

namespace algorithm {

namespace {

// Aspect ratios (width / height) outside which ink is no character at all, and inside which a
// glyph is judged by its density against the "narrow or wide" limits.
constexpr float kMinCharAspect = 0.25f;
constexpr float kMaxCharAspect = 4.0f;
constexpr float kNarrowCharAspect = 0.35f;
constexpr float kWideCharAspect = 2.8f;
constexpr int kMinInkedLines = 2;         // rows and columns a glyph needs
constexpr double kMinInkedShare = 0.35;   // share of R's rows (columns) that hold ink
constexpr double kLooseInkedShare = 0.7;  // below it on both axes a glyph needs density 0.2
constexpr double kMinDensity = 0.1;
constexpr double kLooseDensity = 0.2;
constexpr double kDenseGlyph = 0.7;       // densest glyph of a narrow/wide or small shape
constexpr double kDenseLargeGlyph = 0.6;  // densest glyph when sizeFactor > kLargeSizeFactor
constexpr float kLargeSizeFactor = 0.6f;

constexpr double kDominantMajorShare = 0.4;  // R's side against Q's side
constexpr double kDominantMinorShare = 0.15;

constexpr int kOcrFramePx = 3;              // white frame around a crop before reading
constexpr int kSureReadingConfidence = 90;  // above it any reading is text (non-strict)
const char kThinStrokeChars[] = "iI|?l]q";  // glyphs OCR reads from thin strokes
const char kSymbolChars[] = "+-/\\*=%?";    // symbols accepted as text (non-strict)

constexpr double kPageNumMinY = 0.88, kPageNumMaxY = 0.98;
constexpr double kPageNumBands[][2] = {{0.45, 0.55}, {0.05, 0.2}, {0.78, 0.98}};
constexpr int kMinPageSide = 9;  // pixels: smaller pages have no page-number position

bool StrictlyInside(const cv::Rect& r, const cv::Size& size) {
    return r.x >= 0 && r.y >= 0 && static_cast<long long>(r.x) + r.width < size.width &&
           static_cast<long long>(r.y) + r.height < size.height;
}

// Ink counter on the live image.
struct LiveInk {
    const cv::Mat& image;
    bool Empty() const { return IsEmptyImage(image); }
    cv::Size Size() const { return image.size(); }
    int Count(const cv::Rect& r) const { return CountInk(image, r); }
};

// Ink counter on an integral.
struct IntegralInk {
    const InkIntegral& ink;
    bool Empty() const { return ink.Empty(); }
    cv::Size Size() const { return ink.ImageSize(); }
    int Count(const cv::Rect& r) const { return ink.Count(r); }
};

template <typename Ink>
bool InkIsolated(const Ink& ink, const cv::Rect& R, int n, int flags, int extendX, int extendY,
                 float threshold) {
    if (ink.Empty() || !HasArea(R)) return false;
    long long ex = R.x, ey = R.y, ew = R.width, eh = R.height;
    if (flags & kIsolateVertically) {
        ey -= extendY;
        eh += 2LL * extendY;
    }
    if (flags & kIsolateHorizontally) {
        ex -= extendX;
        ew += 2LL * extendX;
    }
    const cv::Size size = ink.Size();
    const long long top = std::max(0LL, ey);
    if (top + eh >= size.height) eh = size.height - top;
    const long long left = std::max(0LL, ex);
    if (left + ew >= size.width) ew = size.width - left;
    if (ew <= 0 || eh <= 0) return false;
    const double m = ink.Count(
        cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(ew), static_cast<int>(eh)));
    // A neighbourhood without ink: n / 0 is +infinity for n > 0 (isolated) and undefined otherwise.
    if (m <= 0.0) return n > 0;
    return static_cast<double>(static_cast<float>(n)) / m >= threshold;
}

template <typename Ink>
bool RegionIsolated(const Ink& ink, const cv::Rect& R, int n, float threshold) {
    if (ink.Empty() || !HasArea(R)) return false;
    if (n <= 0 && StrictlyInside(R, ink.Size())) n = ink.Count(R);
    return InkIsolated(ink, R, n, kIsolateVertically | kIsolateHorizontally, R.width, R.height, threshold);
}

template <typename Ink>
bool DominantInRegion(const Ink& ink, const cv::Rect& R, const cv::Rect& Q, int n, float threshold) {
    if (ink.Empty() || !HasArea(R) || !HasArea(Q)) return false;
    if (R == Q) return true;
    const float r = static_cast<float>(R.width) / static_cast<float>(Q.width);
    const float t = static_cast<float>(R.height) / static_cast<float>(Q.height);
    if ((r > kDominantMajorShare && t > kDominantMinorShare) ||
        (r > kDominantMinorShare && t > kDominantMajorShare))
        return true;
    if (!StrictlyInside(Q, ink.Size())) return false;
    const double m = ink.Count(Q);
    if (m <= 0.0) return n > 0;  // n / 0: +infinity beats any threshold; 0 / 0 decides nothing
    return static_cast<double>(n) / m > threshold;
}

template <typename Ink>
bool NonCharacterShape(const Ink& ink, const cv::Rect& R, int n, float sizeFactor) {
    if (ink.Empty() || !HasArea(R) || n <= 0) return false;
    const float aspect = static_cast<float>(R.width) / static_cast<float>(R.height);
    if (aspect < kMinCharAspect || aspect > kMaxCharAspect) return true;
    int rowsInk = 0;
    for (int y = R.y; y < R.y + R.height; ++y) rowsInk += ink.Count(cv::Rect(R.x, y, R.width, 1)) > 0 ? 1 : 0;
    int colsInk = 0;
    for (int x = R.x; x < R.x + R.width; ++x) colsInk += ink.Count(cv::Rect(x, R.y, 1, R.height)) > 0 ? 1 : 0;
    if (rowsInk < kMinInkedLines || colsInk < kMinInkedLines) return true;
    const double fr = static_cast<double>(rowsInk) / R.height;
    const double fc = static_cast<double>(colsInk) / R.width;
    const double d = static_cast<double>(n) / (static_cast<double>(colsInk) * rowsInk);
    if (fr < kMinInkedShare || fc < kMinInkedShare || d < kMinDensity ||
        (d < kLooseDensity && fr < kLooseInkedShare && fc < kLooseInkedShare))
        return true;
    if (aspect < kNarrowCharAspect || aspect > kWideCharAspect) return d > kDenseGlyph;
    return sizeFactor > kLargeSizeFactor ? d > kDenseLargeGlyph : d > kDenseGlyph;
}

bool ContainsAnyOf(const std::string& text, const char* chars) {
    return text.find_first_of(chars) != std::string::npos;
}

bool ContainsAsciiDigit(const std::string& text) {
    for (char c : text)
        if (c >= '0' && c <= '9') return true;
    return false;
}

bool ContainsAsciiLetter(const std::string& text) {
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The reader behind IsTextContent. Guarded so that a replacement never races a reading; the
// reading itself runs on a copy, outside the lock (the OCR engine has its own).
struct ReaderSlot {
    std::mutex guard;
    SingleWordReader reader;
};

ReaderSlot& Slot() {
    static ReaderSlot slot;
    return slot;
}

SingleWordReader CurrentReader() {
    ReaderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.guard);
    return slot.reader;
}

}  // namespace

bool IsInkIsolated(const cv::Mat& binary, const cv::Rect& R, int n, int flags, int extendX, int extendY,
                   float threshold) {
    return InkIsolated(LiveInk{binary}, R, n, flags, extendX, extendY, threshold);
}

bool IsInkIsolated(const InkIntegral& ink, const cv::Rect& R, int n, int flags, int extendX, int extendY,
                   float threshold) {
    return InkIsolated(IntegralInk{ink}, R, n, flags, extendX, extendY, threshold);
}

bool IsRegionIsolated(const cv::Mat& binary, const cv::Rect& R, int n, float threshold) {
    return RegionIsolated(LiveInk{binary}, R, n, threshold);
}

bool IsRegionIsolated(const InkIntegral& ink, const cv::Rect& R, int n, float threshold) {
    return RegionIsolated(IntegralInk{ink}, R, n, threshold);
}

bool IsDominantInRegion(const cv::Mat& binary, const cv::Rect& R, const cv::Rect& Q, int n, float threshold) {
    return DominantInRegion(LiveInk{binary}, R, Q, n, threshold);
}

bool IsDominantInRegion(const InkIntegral& ink, const cv::Rect& R, const cv::Rect& Q, int n,
                        float threshold) {
    return DominantInRegion(IntegralInk{ink}, R, Q, n, threshold);
}

bool IsNonCharacterShape(const cv::Mat& binary, const cv::Rect& R, int n, float sizeFactor) {
    return NonCharacterShape(LiveInk{binary}, R, n, sizeFactor);
}

bool IsNonCharacterShape(const InkIntegral& ink, const cv::Rect& R, int n, float sizeFactor) {
    return NonCharacterShape(IntegralInk{ink}, R, n, sizeFactor);
}

bool IsNearImageBorder(const cv::Rect& R, const cv::Size& imageSize, float band) {
    if (!HasArea(R) || imageSize.width <= 0 || imageSize.height <= 0) return false;
    if (!(band > 0.0f && band < 1.0f)) return false;
    const long long cx = (2LL * R.x + R.width) / 2;
    const long long cy = (2LL * R.y + R.height) / 2;
    const float width = static_cast<float>(imageSize.width);
    const float height = static_cast<float>(imageSize.height);
    if (cx <= RoundHalfAwayFromZero(width * band) || cx >= RoundHalfAwayFromZero(width * (1.0f - band)))
        return true;
    if (cy <= RoundHalfAwayFromZero(height * band) || cy >= RoundHalfAwayFromZero(height * (1.0f - band)))
        return true;
    return false;
}

bool IsTextContent(const cv::Mat& grey, const cv::Rect& R, bool strict, bool acceptThinStrokes,
                   float minConfidence) {
    if (IsEmptyImage(grey) || !HasArea(R) || !StrictlyInside(R, grey.size())) return false;
    const SingleWordReader reader = CurrentReader();
    if (!reader) return false;
    cv::Mat framed;
    // Isolated: otherwise the frame of a crop is taken from the page around it.
    cv::copyMakeBorder(grey(R), framed, kOcrFramePx, kOcrFramePx, kOcrFramePx, kOcrFramePx,
                       cv::BORDER_CONSTANT | cv::BORDER_ISOLATED, cv::Scalar::all(255));
    std::string text;
    int confidence = 0;
    if (!reader(framed, text, confidence)) return false;
    if (static_cast<float>(confidence) < minConfidence || IsBlank(text)) return false;
    if (!strict && confidence > kSureReadingConfidence) return true;
    if (acceptThinStrokes && ContainsAnyOf(text, kThinStrokeChars)) return true;
    if (ContainsAsciiDigit(text) || (!strict && ContainsAsciiLetter(text))) return true;
    if (strict) return false;
    return ContainsAnyOf(text, kSymbolChars);
}

bool IsAtPageNumPosition(const cv::Rect& R, const cv::Point2d& P, int width, int height) {
    if (!HasArea(R) || width <= kMinPageSide || height <= kMinPageSide) return false;
    const double px = P.x / width;
    const double py = P.y / height;
    if (!(py > kPageNumMinY && py < kPageNumMaxY)) return false;
    for (const auto& band : kPageNumBands)
        if (px > band[0] && px < band[1]) return true;
    return false;
}

SingleWordReader ReplaceSingleWordReader(SingleWordReader reader) {
    ReaderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.guard);
    std::swap(slot.reader, reader);
    return reader;
}

}  // namespace algorithm

#include "ProtectionMap.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace pageclean {
namespace {

// Sizes in text heights (the median letter height of the page).
constexpr double kDustTextHeights = 0.4;          // dust: no side longer than this
constexpr double kBlotTextHeights = 1.2;          // a solid piece at least this long is a blot, not a dot
constexpr double kLargeTextHeights = 12.0;        // a piece longer than this is no letter
constexpr double kRulingTextHeights = 0.5;        // a large piece at most this thick is a ruling
constexpr double kEdgeBandTextHeights = 2.0;      // a piece inside this band along the edge is border
constexpr double kWordGapTextHeights = 1.0;       // letters closer than this stand in one row
constexpr double kAttachXTextHeights = 0.5;       // a dot this close beside a letter belongs to it
constexpr double kAttachYTextHeights = 0.45;      // an accent or "i" dot this close above or below
constexpr double kPictureBlockTextHeights = 2.0;  // side of the blocks pictures are judged in
constexpr double kHaloTextHeights = 0.06;         // protected pieces are grown by this

constexpr double kSolidFill = 0.6;         // ink share of a box that makes a piece solid
constexpr double kSolidCore = 0.5;         // share of a large piece left by the erosion: a solid mass
constexpr double kCoreTextHeights = 0.3;   // the erosion that tells solid masses from strokes and dots
constexpr double kSparsestPicture = 0.15;  // a large piece filling less of its box is line art
constexpr double kRoundAspect = 2.5;       // longest to shortest side of a blot at most
constexpr int kFewestLettersInLine = 3;    // letters in a row that make a text line
constexpr int kSmallestLetterPx = 3;       // shorter pieces do not vote for the text height
constexpr int kFewestLetters = 20;         // fewer voters: the text height comes from the page size
constexpr double kPageSidesPerTextHeight = 125.0;  // fallback: A4 at 300 dpi has ~28-px letters
constexpr int kWorkingLongSide = 1000;             // line and picture grouping run at most this large, px

constexpr int kSaturationFloor = 60;             // HSV saturation (0-255) of coloured ink
constexpr int kSaturationOverPaper = 40;         // and this much above the paper's own (toned paper)
constexpr int kDarkestColourValue = 60;          // darker pixels have no colour worth keeping
constexpr double kColourBlockShare = 0.12;       // coloured share that makes a block coloured
constexpr int kPaperGreyReach = 30;              // paper: grey levels at most this far below the paper's
constexpr int kTonedPaperSaturation = 25;        // paper this saturated is toned: its hue is no colour
constexpr int kPaperHueReach = 8;                // hue (0-180) this close to the toned paper's is the paper's
constexpr int kRedHueReach = 10;                 // hue (0-180) of red ink at most this far from red
constexpr int kHalftoneDotsPerBlock = 12;        // dust pieces per block that make it halftone
constexpr int kSmallestPictureBlocks = 6;        // blocks of a picture at least
constexpr double kManyHuesShare = 0.2;           // non-red share of coloured pixels in a picture
constexpr double kSolidColourShare = 0.5;        // coloured share of a region that is solid colour
constexpr double kColourPicturePageShare = 0.3;  // colour pictures covering this much: picture page

constexpr int kPaperSampleStep = 3;  // the paper's level is read from every third row and column

int Round(double v) { return static_cast<int>(std::lround(v)); }

cv::Rect Grow(const cv::Rect& r, int dx, int dy) {
    return {r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy};
}

cv::Rect ScaleRect(const cv::Rect& r, double f) {
    const int x0 = static_cast<int>(std::floor(r.x * f));
    const int y0 = static_cast<int>(std::floor(r.y * f));
    const int x1 = static_cast<int>(std::ceil((r.x + r.width) * f));
    const int y1 = static_cast<int>(std::ceil((r.y + r.height) * f));
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

int SumIn(const cv::Mat& integral, const cv::Rect& r) {
    const cv::Rect box = r & cv::Rect(0, 0, integral.cols - 1, integral.rows - 1);
    if (box.empty()) return 0;
    return integral.at<int>(box.y + box.height, box.x + box.width) -
           integral.at<int>(box.y, box.x + box.width) - integral.at<int>(box.y + box.height, box.x) +
           integral.at<int>(box.y, box.x);
}

// The label and ink images of a page are large; a fresh allocation for every page costs the
// system a page fault for every few kilobytes, which on a loaded machine outweighs the labelling
// itself. Each thread keeps the last ones and the next map takes them over when no map still
// holds them.
enum BufferSlot { kLabelBuffer, kInkBuffer, kGreyBuffer, kHsvBuffer, kBufferSlots };

cv::Mat& Buffer(BufferSlot slot) {
    thread_local std::array<cv::Mat, kBufferSlots> buffers;
    return buffers[slot];
}

cv::Mat Reused(const cv::Mat& buffer) {
    if (buffer.u == nullptr || buffer.u->refcount != 1) return {};
    return buffer;
}

int ModeOfLightLevels(const cv::Mat& grey) {
    int histogram[256] = {};
    for (int y = 0; y < grey.rows; y += kPaperSampleStep) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; x += kPaperSampleStep) ++histogram[row[x]];
    }
    int best = 255;
    for (int level = 255; level >= 128; --level)
        if (histogram[level] > histogram[best]) best = level;
    return best;
}

}  // namespace

bool IsProtected(InkRole role) {
    return role != InkRole::Dust && role != InkRole::Blot && role != InkRole::EdgeMass;
}

const char* RoleReason(InkRole role) {
    switch (role) {
        case InkRole::LineLetter:
            return "part of a text line";
        case InkRole::Glyph:
            return "letter-sized glyph (page number, initial or symbol)";
        case InkRole::Attached:
            return "dot, accent or stop next to a letter";
        case InkRole::Ruling:
            return "ruling";
        case InkRole::Large:
            return "large mark away from the page edge (ornament or picture)";
        case InkRole::Picture:
            return "inside a picture";
        default:
            return "no content";
    }
}

std::vector<cv::Rect> MergeOverlapping(std::vector<cv::Rect> boxes) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                if ((boxes[i] & boxes[j]).empty()) continue;
                boxes[i] |= boxes[j];
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
    }
    return boxes;
}

ProtectionMap::ProtectionMap(const cv::Mat& page) {
    if (page.empty() || page.depth() != CV_8U) return;
    if (page.channels() == 3 || page.channels() == 4) {
        grey_ = Reused(Buffer(kGreyBuffer));
        cv::cvtColor(page, grey_, page.channels() == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
        Buffer(kGreyBuffer) = grey_;
    } else if (page.channels() == 1)
        grey_ = page;
    else
        return;
    paperGrey_ = ModeOfLightLevels(grey_);
    ink_ = Reused(Buffer(kInkBuffer));
    labels_ = Reused(Buffer(kLabelBuffer));
    cv::threshold(grey_, ink_, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    // A page without ink thresholds into noise: nothing on it is darker than the paper by much.
    cv::Mat stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink_, labels_, stats, centroids, 8, CV_32S);
    Buffer(kInkBuffer) = ink_;
    Buffer(kLabelBuffer) = labels_;
    pieces_.resize(static_cast<size_t>(count));
    fill_.assign(static_cast<size_t>(count), 0.0f);
    for (int i = 1; i < count; ++i) {
        InkPiece& p = pieces_[static_cast<size_t>(i)];
        p.box = cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                         stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        p.area = stats.at<int>(i, cv::CC_STAT_AREA);
        fill_[static_cast<size_t>(i)] = static_cast<float>(p.area) / static_cast<float>(p.box.area());
    }
    Classify();
    FindLines();
    FindPictures(page);
    Attach();
    Paint();
}

void ProtectionMap::Classify() {
    std::vector<int> heights;
    for (size_t i = 1; i < pieces_.size(); ++i) {
        const cv::Rect& b = pieces_[i].box;
        if (b.height < kSmallestLetterPx || b.height > grey_.rows / 6 || b.width > 4 * b.height) continue;
        if (fill_[i] < 0.05f || fill_[i] > 0.95f) continue;
        heights.push_back(b.height);
    }
    if (static_cast<int>(heights.size()) >= kFewestLetters) {
        std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2),
                         heights.end());
        textHeight_ = heights[heights.size() / 2];
    } else {
        textHeight_ = std::max(grey_.rows, grey_.cols) / kPageSidesPerTextHeight;
    }
    const double th = std::max(2.0, textHeight_);
    // What survives an erosion of a few tenths of a letter: the solid cores of large pieces. A
    // scanner bed or border is solid; a halftone photo or line art is not.
    // Only large pieces that touch the edge need it.
    std::vector<int> core(pieces_.size(), 0);
    const cv::Mat element = cv::getStructuringElement(
        cv::MORPH_RECT, cv::Size(std::max(3, 2 * Round(kCoreTextHeights * th / 2) + 1),
                                 std::max(3, 2 * Round(kCoreTextHeights * th / 2) + 1)));
    for (size_t i = 1; i < pieces_.size(); ++i) {
        const cv::Rect& b = pieces_[i].box;
        const bool touchesEdge =
            b.x <= 0 || b.y <= 0 || b.x + b.width >= grey_.cols || b.y + b.height >= grey_.rows;
        if (!touchesEdge || std::max(b.width, b.height) <= kLargeTextHeights * th) continue;
        cv::Mat own = labels_(b) == static_cast<int>(i);
        cv::erode(own, own, element);
        core[i] = cv::countNonZero(own);
    }
    for (size_t i = 1; i < pieces_.size(); ++i) {
        InkPiece& p = pieces_[i];
        const cv::Rect& b = p.box;
        const int longest = std::max(b.width, b.height);
        const int shortest = std::min(b.width, b.height);
        const bool touchesEdge =
            b.x <= 0 || b.y <= 0 || b.x + b.width >= grey_.cols || b.y + b.height >= grey_.rows;
        const int band = Round(kEdgeBandTextHeights * th);
        const bool inEdgeBand = b.x + b.width <= band || b.y + b.height <= band || b.x >= grey_.cols - band ||
                                b.y >= grey_.rows - band;
        if (longest > kLargeTextHeights * th) {
            if (touchesEdge && (fill_[i] >= kSolidFill || core[i] >= kSolidCore * p.area || inEdgeBand))
                p.role = InkRole::EdgeMass;
            else if (shortest <= kRulingTextHeights * th)
                p.role = InkRole::Ruling;
            else
                p.role = InkRole::Large;
        } else if (longest <= kDustTextHeights * th) {
            p.role = InkRole::Dust;
        } else if (fill_[i] >= kSolidFill && longest <= kRoundAspect * shortest &&
                   longest >= kBlotTextHeights * th) {
            p.role = InkRole::Blot;
        } else {
            p.role = InkRole::Glyph;  // a letter candidate until FindLines sees its row
        }
    }
}

void ProtectionMap::FindLines() {
    const double f = std::min(1.0, static_cast<double>(kWorkingLongSide) / std::max(grey_.rows, grey_.cols));
    const cv::Size small(std::max(1, Round(grey_.cols * f)), std::max(1, Round(grey_.rows * f)));
    cv::Mat boxes = cv::Mat::zeros(small, CV_8UC1);
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i].role == InkRole::Glyph)
            cv::rectangle(boxes, ScaleRect(pieces_[i].box, f), 255, cv::FILLED);
    const int gap = std::max(1, Round(kWordGapTextHeights * textHeight_ * f));
    cv::Mat rows;
    cv::dilate(boxes, rows, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * (gap / 2) + 1, 1)));
    cv::Mat groups;
    const int count = cv::connectedComponents(rows, groups, 8, CV_32S);
    std::vector<int> members(static_cast<size_t>(count), 0);
    auto groupOf = [&](const cv::Rect& b) {
        const int x = std::clamp(Round((b.x + b.width / 2.0) * f), 0, small.width - 1);
        const int y = std::clamp(Round((b.y + b.height / 2.0) * f), 0, small.height - 1);
        return groups.at<int>(y, x);
    };
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i].role == InkRole::Glyph) ++members[static_cast<size_t>(groupOf(pieces_[i].box))];
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i].role == InkRole::Glyph &&
            members[static_cast<size_t>(groupOf(pieces_[i].box))] >= kFewestLettersInLine)
            pieces_[i].role = InkRole::LineLetter;
}

void ProtectionMap::FindPictures(const cv::Mat& page) {
    const int block = std::max(8, Round(kPictureBlockTextHeights * textHeight_));
    const int gw = (grey_.cols + block - 1) / block;
    const int gh = (grey_.rows + block - 1) / block;
    cv::Mat dots = cv::Mat::zeros(gh, gw, CV_32S);
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i].role == InkRole::Dust) {
            const cv::Rect& b = pieces_[i].box;
            ++dots.at<int>((b.y + b.height / 2) / block, (b.x + b.width / 2) / block);
        }
    cv::Mat halftone = dots >= kHalftoneDotsPerBlock;

    cv::Mat coloured = cv::Mat::zeros(gh, gw, CV_8UC1);
    cv::Mat colourCount = cv::Mat::zeros(gh, gw, CV_32S);
    cv::Mat redCount = cv::Mat::zeros(gh, gw, CV_32S);
    if (page.channels() >= 3) {
        cv::Mat bgr = page;
        if (page.channels() == 4) cv::cvtColor(page, bgr, cv::COLOR_BGRA2BGR);
        cv::Mat hsv = Reused(Buffer(kHsvBuffer));
        cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
        Buffer(kHsvBuffer) = hsv;
        // The paper's own saturation and hue: toned paper, its stains and the brown ink printed on
        // it are coloured, but they are no picture.
        std::array<int, 256> satHistogram{};
        std::array<int, 180> hueHistogram{};
        for (int y = 0; y < hsv.rows; y += kPaperSampleStep) {
            const cv::Vec3b* row = hsv.ptr<cv::Vec3b>(y);
            const uchar* g = grey_.ptr<uchar>(y);
            for (int x = 0; x < hsv.cols; x += kPaperSampleStep) {
                if (g[x] < paperGrey_ - kPaperGreyReach) continue;
                ++satHistogram[row[x][1]];
                if (row[x][1] >= kTonedPaperSaturation) ++hueHistogram[row[x][0] % 180];
            }
        }
        const int paperSaturation = static_cast<int>(
            std::max_element(satHistogram.begin(), satHistogram.end()) - satHistogram.begin());
        const int paperHue =
            paperSaturation >= kTonedPaperSaturation
                ? static_cast<int>(std::max_element(hueHistogram.begin(), hueHistogram.end()) -
                                   hueHistogram.begin())
                : -1;
        // On toned paper, colours of the paper's hue are left out below, so the floor need not rise.
        const int floor = paperHue >= 0 ? kSaturationFloor
                                        : std::max(kSaturationFloor, paperSaturation + kSaturationOverPaper);
        for (int y = 0; y < hsv.rows; ++y) {
            const cv::Vec3b* row = hsv.ptr<cv::Vec3b>(y);
            int* counts = colourCount.ptr<int>(y / block);
            int* reds = redCount.ptr<int>(y / block);
            for (int x = 0; x < hsv.cols; ++x) {
                const cv::Vec3b& px = row[x];
                if (px[1] < floor || px[2] < kDarkestColourValue) continue;
                if (paperHue >= 0) {
                    const int d = std::abs(px[0] - paperHue);
                    if (std::min(d, 180 - d) <= kPaperHueReach) continue;
                }
                ++counts[x / block];
                if (px[0] <= kRedHueReach || px[0] >= 180 - kRedHueReach) ++reds[x / block];
            }
        }
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const int area =
                    std::min(block, grey_.cols - x * block) * std::min(block, grey_.rows - y * block);
                if (colourCount.at<int>(y, x) >= kColourBlockShare * area) coloured.at<uchar>(y, x) = 255;
            }
    }

    auto regions = [&](const cv::Mat& blocks, bool colour) {
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(blocks, labels, stats, centroids, 8, CV_32S);
        std::vector<cv::Rect> found;
        for (int i = 1; i < n; ++i) {
            if (stats.at<int>(i, cv::CC_STAT_AREA) < kSmallestPictureBlocks) continue;
            const cv::Rect cells(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                                 stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
            if (colour) {
                // A stamp or a red title is coloured too, but in one hue and in thin strokes.
                double all = 0, red = 0, area = 0;
                for (int y = cells.y; y < cells.y + cells.height; ++y)
                    for (int x = cells.x; x < cells.x + cells.width; ++x) {
                        if (labels.at<int>(y, x) != i) continue;
                        all += colourCount.at<int>(y, x);
                        red += redCount.at<int>(y, x);
                        area += static_cast<double>(block) * block;
                    }
                const bool manyHues = all - red >= kManyHuesShare * all;
                const bool solid = all >= kSolidColourShare * area;
                if (!manyHues && !solid) continue;
            }
            const cv::Rect box =
                cv::Rect(cells.x * block, cells.y * block, cells.width * block, cells.height * block) &
                cv::Rect(0, 0, grey_.cols, grey_.rows);
            found.push_back(box);
        }
        return found;
    };
    colourPictures_ = MergeOverlapping(regions(coloured, true));
    std::vector<cv::Rect> all = regions(halftone, false);
    all.insert(all.end(), colourPictures_.begin(), colourPictures_.end());
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i].role == InkRole::Large && fill_[i] >= kSparsestPicture) all.push_back(pieces_[i].box);
    pictures_ = MergeOverlapping(all);

    double colourArea = 0;
    for (const auto& r : colourPictures_) colourArea += r.area();
    colourPicturePage_ = colourArea >= kColourPicturePageShare * grey_.rows * grey_.cols;

    for (size_t i = 1; i < pieces_.size(); ++i) {
        InkPiece& p = pieces_[i];
        if (p.role == InkRole::EdgeMass || p.role == InkRole::Large) continue;
        const cv::Point centre(p.box.x + p.box.width / 2, p.box.y + p.box.height / 2);
        for (const auto& r : pictures_)
            if (r.contains(centre)) {
                p.role = InkRole::Picture;
                break;
            }
    }
}

void ProtectionMap::Attach() {
    const double f = std::min(1.0, static_cast<double>(kWorkingLongSide) / std::max(grey_.rows, grey_.cols));
    const cv::Size small(std::max(1, Round(grey_.cols * f)), std::max(1, Round(grey_.rows * f)));
    cv::Mat zone = cv::Mat::zeros(small, CV_8UC1);
    const int dx = Round(kAttachXTextHeights * textHeight_);
    const int dy = Round(kAttachYTextHeights * textHeight_);
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i].role == InkRole::LineLetter || pieces_[i].role == InkRole::Glyph)
            cv::rectangle(zone, ScaleRect(Grow(pieces_[i].box, dx, dy), f), 1, cv::FILLED);
    cv::Mat sums;
    cv::integral(zone, sums, CV_32S);
    for (size_t i = 1; i < pieces_.size(); ++i) {
        InkPiece& p = pieces_[i];
        if (p.role != InkRole::Dust && p.role != InkRole::Blot) continue;
        if (SumIn(sums, ScaleRect(p.box, f)) > 0) p.role = InkRole::Attached;
    }
}

void ProtectionMap::Paint() {
    keep_.assign(pieces_.size(), 0);
    for (size_t i = 1; i < pieces_.size(); ++i) keep_[i] = IsProtected(pieces_[i].role) ? 255 : 0;
    halo_ = std::max(1, Round(kHaloTextHeights * textHeight_)) + 1;
    for (size_t i = 1; i < pieces_.size(); ++i) {
        const InkPiece& p = pieces_[i];
        if (p.role == InkRole::LineLetter || p.role == InkRole::Ruling) content_ |= p.box;
    }
    for (const auto& r : pictures_) content_ |= r;
    contentInk_ = content_.empty() ? 0 : cv::countNonZero(ink_(content_));
}

cv::Mat ProtectionMap::ProtectedIn(const cv::Rect& region) const {
    const cv::Rect whole(0, 0, grey_.cols, grey_.rows);
    const cv::Rect r = region & whole;
    if (r.empty()) return cv::Mat::zeros(std::max(0, region.height), std::max(0, region.width), CV_8UC1);
    const cv::Rect around = Grow(r, halo_, halo_) & whole;
    cv::Mat mask(around.size(), CV_8UC1);
    for (int y = 0; y < around.height; ++y) {
        const int* label = labels_.ptr<int>(around.y + y) + around.x;
        uchar* out = mask.ptr<uchar>(y);
        for (int x = 0; x < around.width; ++x) out[x] = keep_[static_cast<size_t>(label[x])];
    }
    for (const auto& p : pictures_) {
        const cv::Rect overlap = p & around;
        if (!overlap.empty()) mask(overlap - around.tl()).setTo(255);
    }
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * halo_ + 1, 2 * halo_ + 1)));
    cv::Mat inside = mask(r - around.tl());
    if (r == region) return inside.clone();
    cv::Mat full = cv::Mat::zeros(region.size(), CV_8UC1);
    inside.copyTo(full(r - region.tl()));
    return full;
}

double ProtectionMap::EdgeMassShare() const {
    if (grey_.empty()) return 0.0;
    double area = 0;
    for (const InkPiece& p : pieces_)
        if (p.role == InkRole::EdgeMass) area += p.area;
    return area / (static_cast<double>(grey_.rows) * grey_.cols);
}

double ProtectionMap::ProtectedShare(const cv::Rect& region) const {
    const cv::Rect r = region & cv::Rect(0, 0, grey_.cols, grey_.rows);
    if (r.empty() || keep_.empty()) return 0.0;
    return static_cast<double>(cv::countNonZero(ProtectedIn(r))) / r.area();
}

InkRole ProtectionMap::DominantProtectedRole(const cv::Rect& region) const {
    const cv::Rect r = region & cv::Rect(0, 0, grey_.cols, grey_.rows);
    std::array<long, 9> counts{};
    if (!r.empty()) {
        const int step = std::max(1, static_cast<int>(std::sqrt(r.area() / 40000.0)));
        for (int y = r.y; y < r.y + r.height; y += step) {
            const int* label = labels_.ptr<int>(y);
            for (int x = r.x; x < r.x + r.width; x += step)
                if (label[x] > 0) {
                    const InkRole role = pieces_[static_cast<size_t>(label[x])].role;
                    if (IsProtected(role)) ++counts[static_cast<size_t>(role)];
                }
        }
        for (const auto& p : pictures_)
            if (!(p & r).empty())
                counts[static_cast<size_t>(InkRole::Picture)] += (p & r).area() / (step * step);
    }
    const auto best = std::max_element(counts.begin(), counts.end());
    return *best > 0 ? static_cast<InkRole>(best - counts.begin()) : InkRole::Dust;
}

}  // namespace pageclean

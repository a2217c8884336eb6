/*
 * Cleans one page in a fixed order: stamps, borders, scanner bed, marks, specks, noise and holes
 * are found on the untouched input, and one ContentGuard built from that input judges each finding
 * and writes what passes into a copy. The copy is then cropped to the sheet, cut at a gutter, and
 * each part straightened once a second estimate from the guard's map agrees. Detector results and
 * notes go into the shared PageRecord, and the guard's own time is summed apart from the
 * detectors'.
 */
#include "PageCleaner.h"

#include <Algorithm.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "ContentGuard.h"
#include "PageAnalyser.h"
#include "PaperFill.h"
#include "RedRegions.h"
#include "SkewCheck.h"

namespace pageclean {
namespace {

// A vertical cut is taken as the gutter of a double-page scan only on a landscape page and only
// when it leaves each half at least this share of the width.
constexpr double kSmallestHalfShare = 0.2;
// Dark masses touching the image edge must cover this share of the page before a scanner bed
// around the sheet is looked for.
constexpr double kSmallestBedShare = 0.02;
// The second skew estimate searches at least this far, and a degree and a half beyond the first.
constexpr double kSkewSearchDegrees = 3.0;
constexpr double kSkewSearchBeyondDegrees = 1.5;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The returned reference points into record.detectors and is only good until the next push_back,
// so each caller uses it before running another detector.
DetectorResult& Run(const std::string& name, const cv::Mat& page, PageRecord& record) {
    record.detectors.push_back(RunDetector(*FindDetector(name), page));
    return record.detectors.back();
}

// Column of a vertical gutter, or -1 when the cut is not one.
int GutterColumn(const DetectorResult& cut, const cv::Mat& page) {
    // Only a found cut with a line on a landscape page counts; a square page is rejected, and the
    // last "vertical" value wins.
    if (!cut.found || cut.lines.empty() || page.cols <= page.rows) return -1;
    bool vertical = false;
    for (const auto& v : cut.values)
        if (v.first == "vertical") vertical = v.second == "true";
    if (!vertical) return -1;
    const cv::Vec4i& l = cut.lines.front();
    // The gutter is the midpoint of the line's two x ends: on a page 3000 wide, a line from 1480
    // to 1520 gives 1500, inside 600..2400, while one at 500 is refused.
    const int x = static_cast<int>(std::lround((l[0] + l[2]) / 2.0));
    if (x < page.cols * kSmallestHalfShare || x > page.cols * (1.0 - kSmallestHalfShare)) return -1;
    return x;
}

// Where a part lies: its columns are in input coordinates, shifted by the crop's left edge, so the
// guard's map of the input page can serve it.
struct PartPlace {
    std::string suffix;
    cv::Range columns;  // columns of the part in the input page
};

cv::Mat Straighten(const cv::Mat& part, PageRecord& record, const PartPlace& place, const ProtectionMap& map,
                   double& guardMs) {
    DetectorResult skew = RunDetector(*FindDetector("skew"), part);
    skew.guarded = true;
    bool turn = skew.found && skew.angle && std::fabs(*skew.angle) >= kSmallestSkewDegrees;
    if (turn) {
        const auto start = Clock::now();
        // The check searches wider than the first estimate: 2.0 degrees gives max(3, 3.5) = 3.5,
        // while 0.5 degrees gives 3.
        const double limit = std::max(kSkewSearchDegrees, std::fabs(*skew.angle) + kSkewSearchBeyondDegrees);
        const std::optional<double> check = ProjectionSkew(map, place.columns, limit);
        const std::string reason = JudgeTurn(*skew.angle, check);
        if (check) {
            char text[32];
            std::snprintf(text, sizeof text, "%+.2f", *check);
            skew.values.emplace_back("check", text);
        }
        // A non-empty reason from JudgeTurn vetoes the turn and is kept against the whole part.
        if (!reason.empty()) {
            skew.kept.push_back({cv::Rect(0, 0, part.cols, part.rows), reason});
            turn = false;
        }
        guardMs += MillisecondsSince(start);
    }
    skew.values.emplace_back("turned", turn ? "true" : "false");
    // A half's skew becomes a note, with the leading '-' of its suffix dropped, e.g. "skew of left
    // half +0.80 deg"; only the whole page's result joins the detectors.
    if (!place.suffix.empty()) {
        char note[160];
        std::snprintf(note, sizeof note, "skew of %s half %+.2f deg%s%s", place.suffix.c_str() + 1,
                      skew.angle.value_or(0.0), skew.kept.empty() ? "" : ": ",
                      skew.kept.empty() ? "" : skew.kept.front().reason.c_str());
        record.notes.push_back(note);
    } else {
        record.detectors.push_back(skew);
    }
    if (!turn) return part;
    cv::Mat straight = CImageAlgorithmCommon::RotateImage(part, static_cast<float>(*skew.angle), false);
    // An empty rotation result leaves the part as it was; otherwise the corners the turn uncovers
    // take the unturned part's paper colour.
    if (straight.empty()) return part;
    FillTurnedCorners(straight, *skew.angle, PaperColour(part));
    return straight;
}

}  // namespace

// Takes the mode of each 8-bit channel, up to four; scanning down from 255 with a strict
// comparison, ties go to the lighter level, so equal counts at 240 and 250 give 250. An empty page
// is white.
cv::Scalar PaperColour(const cv::Mat& page) {
    cv::Scalar colour = cv::Scalar::all(255);
    if (page.empty()) return colour;
    std::vector<cv::Mat> channels;
    cv::split(page, channels);
    for (size_t c = 0; c < channels.size() && c < 4; ++c) {
        int histogram[256] = {};
        for (int y = 0; y < channels[c].rows; ++y) {
            const uchar* row = channels[c].ptr<uchar>(y);
            for (int x = 0; x < channels[c].cols; ++x) ++histogram[row[x]];
        }
        int best = 255;
        for (int level = 255; level >= 0; --level)
            if (histogram[level] > histogram[best]) best = level;
        colour[static_cast<int>(c)] = best;
    }
    return colour;
}

std::vector<CleanedPart> CleanPage(const cv::Mat& page, const CleanOptions& options, PageRecord& record,
                                   cv::Mat* erased) {
    // Every detector before the cut reads the input page, not this copy, so an earlier erasure
    // never changes what a later detector sees.
    cv::Mat edited = page.clone();
    auto start = Clock::now();
    ContentGuard guard(page);
    double guardMs = MillisecondsSince(start);
    // Each kind is judged as soon as its detector answered; the guard's own time is kept apart.
    auto judge = [&](auto&& call) {
        const auto begin = Clock::now();
        call();
        guardMs += MillisecondsSince(begin);
    };
    if (options.stamps) {
        start = Clock::now();
        DetectorResult stamps;
        stamps.name = "stamps";
        stamps.found = true;
        // Red regions are only sought on three-channel 8-bit pages, and the stamp detector (or a
        // given stampFinder) runs only when some were found.
        const std::vector<cv::Rect> candidates =
            page.type() == CV_8UC3 ? FindRedRegions(page) : std::vector<cv::Rect>();
        StampRegions confirmed;
        if (!candidates.empty()) {
            confirmed = options.stampFinder ? options.stampFinder(page) : DetectedStamps(page);
            stamps.values.emplace_back("stamp detector",
                                       confirmed ? std::to_string(confirmed->size()) + " regions" : "absent");
        }
        guard.EraseStamps(candidates, confirmed, stamps, edited);
        stamps.milliseconds = MillisecondsSince(start);
        record.detectors.push_back(stamps);
    }
    if (options.borders) {
        DetectorResult& borders = Run("borders", page, record);
        judge([&] { guard.EraseRegions(RegionKind::Border, borders, edited); });
        // Too many regions only lists the page for review; they were still judged and erased
        // above.
        if (borders.rects.size() > kMostPlausibleBorderRegions)
            record.review.push_back("implausible border finding: " + std::to_string(borders.rects.size()) +
                                    " regions");
    }
    cv::Rect sheet;
    if (options.borders || options.crop) {
        // The outline finder is slow; a page without dark masses at its edges has no bed to find.
        if (guard.Map().EdgeMassShare() >= kSmallestBedShare) {
            DetectorResult& outline = Run("outline", page, record);
            judge([&] { sheet = guard.FillBed(outline, edited); });
        } else {
            record.notes.push_back("no dark mass at the page edges: no scanner bed looked for");
        }
    }
    if (options.marks) {
        DetectorResult& marks = Run("marks", page, record);
        judge([&] { guard.EraseRegions(RegionKind::Mark, marks, edited); });
    }
    if (options.specks) {
        DetectorResult& specks = Run("specks", page, record);
        judge([&] { guard.EraseRegions(RegionKind::Speck, specks, edited); });
    }
    if (options.noise) {
        DetectorResult& noise = Run("noise", page, record);
        judge([&] { guard.EraseRegions(RegionKind::Noise, noise, edited); });
    }
    if (options.holes) {
        DetectorResult& holes = Run("holes", page, record);
        judge([&] { guard.EraseHoles(holes, edited); });
    }
    judge([&] {
        record.erasedContentShare = guard.ErasedContentShare();
        // For example, a share of 0.035 exceeds 0.02 and is listed as "erased 3.5 % of the ink
        // inside the content".
        if (record.erasedContentShare > kReviewErasedContentShare) {
            char text[96];
            std::snprintf(text, sizeof text, "erased %.1f %% of the ink inside the content",
                          100.0 * record.erasedContentShare);
            record.review.push_back(text);
        }
    });
    // The mask is taken before cropping, cutting or turning, so it matches the input page.
    if (erased) *erased = guard.Erased();

    int offset = 0;
    if (options.crop && !sheet.empty()) {
        edited = edited(sheet).clone();
        offset = sheet.x;
        record.notes.push_back("cropped to the sheet at " + std::to_string(sheet.x) + ", " +
                               std::to_string(sheet.y) + " (" + std::to_string(sheet.width) + " x " +
                               std::to_string(sheet.height) + ")");
    } else if (options.crop) {
        record.notes.push_back("no confident sheet outline; page not cropped");
    }

    std::vector<CleanedPart> parts;
    std::vector<PartPlace> places;
    // Unlike the detectors above, the cut line is sought on the erased and cropped page.
    const int gutter = options.split ? GutterColumn(Run("cutline", edited, record), edited) : -1;
    if (gutter > 0) {
        parts.push_back({edited(cv::Rect(0, 0, gutter, edited.rows)).clone(), "-left"});
        parts.push_back({edited(cv::Rect(gutter, 0, edited.cols - gutter, edited.rows)).clone(), "-right"});
        // Cropped width 3000, gutter 1500 and offset 100 give input columns 100..1600 and
        // 1600..3100.
        places.push_back({"-left", cv::Range(offset, offset + gutter)});
        places.push_back({"-right", cv::Range(offset + gutter, offset + edited.cols)});
    } else {
        if (options.split) record.notes.push_back("no gutter of a double-page scan found; page kept whole");
        parts.push_back({edited, ""});
        places.push_back({"", cv::Range(offset, offset + edited.cols)});
    }
    // Each half is straightened on its own, with its own angle.
    if (options.deskew)
        for (size_t i = 0; i < parts.size(); ++i)
            parts[i].image = Straighten(parts[i].image, record, places[i], guard.Map(), guardMs);
    record.guardMilliseconds = guardMs;
    return parts;
}

}  // namespace pageclean

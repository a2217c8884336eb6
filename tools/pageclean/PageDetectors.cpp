// The detectors of the command-line host, one small adapter per algorithm of the library.

#include <Algorithm.h>

#include "PageDetector.h"
#include "RedRegions.h"

namespace pageclean {
namespace {

// The algorithms take their page by non-const reference but only read it, so every detector of a
// page reads the one decoded copy: a copy per detector cost a pass over the page each and, on a
// large scan, a second page's worth of memory. (The detector tests hold every detector to leaving
// its page unchanged.) A page that is a window into a larger image (a half of a split scan) gets
// a compact copy of its own, as the algorithms have always been given.
cv::Mat PageView(const cv::Mat& page) { return page.isContinuous() ? page : page.clone(); }

// The skew angle goes into result.angle instead of rects, so once the result is marked found,
// Count reports exactly one finding for it whatever the angle's value.
class SkewDetector final : public PageDetector {
public:
    std::string Name() const override { return "skew"; }
    std::string Label() const override { return "skew angle"; }
    cv::Scalar Colour() const override { return {60, 60, 60}; }
    FindingShape Shape() const override { return FindingShape::Angle; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmDeskew deskew;
        // A false answer returns before anything is written, so a failed run leaves the angle
        // unset rather than zero.
        if (!deskew.Excute(image)) return false;
        result.angle = deskew.GetSkewAngle();
        return true;
    }
};

class BorderDetector final : public PageDetector {
public:
    std::string Name() const override { return "borders"; }
    std::string Label() const override { return "black border"; }
    cv::Scalar Colour() const override { return {0, 0, 230}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmRemoveBlackBorder borders;
        if (!borders.Excute(image)) return false;
        // Assignment replaces whatever rects held, so each run reports only the regions of this
        // page.
        result.rects = borders.GetBlackBorderRegions();
        return true;
    }
};

class MarkDetector final : public PageDetector {
public:
    std::string Name() const override { return "marks"; }
    std::string Label() const override { return "margin mark"; }
    cv::Scalar Colour() const override { return {200, 0, 200}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmRemoveMark marks;
        if (!marks.Excute(image)) return false;
        result.rects = marks.GetMarkRegions();
        return true;
    }
};

class SpeckleDetector final : public PageDetector {
public:
    std::string Name() const override { return "specks"; }
    std::string Label() const override { return "speck"; }
    cv::Scalar Colour() const override { return {0, 140, 255}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmDespeckle specks;
        if (!specks.Excute(image)) return false;
        result.rects = specks.GetSpeckleRegions();
        return true;
    }
};

class PinholeDetector final : public PageDetector {
public:
    std::string Name() const override { return "holes"; }
    std::string Label() const override { return "punch hole"; }
    cv::Scalar Colour() const override { return {230, 80, 0}; }
    FindingShape Shape() const override { return FindingShape::Circles; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmRemovePinhole holes;
        if (!holes.Excute(image)) return false;
        // Each pinhole region's three components are copied in order into a Vec3f, which the
        // circles field reads as centre x, centre y and radius.
        for (const auto& c : holes.GetPinholeRegions()) result.circles.emplace_back(c.x, c.y, c.z);
        return true;
    }
};

class OutlineDetector final : public PageDetector {
public:
    std::string Name() const override { return "outline"; }
    std::string Label() const override { return "page outline"; }
    cv::Scalar Colour() const override { return {0, 170, 0}; }
    FindingShape Shape() const override { return FindingShape::Corners; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmFindOuterContour outline;
        if (!outline.Excute(image)) return false;
        result.points = outline.GetOuterPoints();
        return true;
    }
};

class CutLineDetector final : public PageDetector {
public:
    std::string Name() const override { return "cutline"; }
    std::string Label() const override { return "cut line"; }
    cv::Scalar Colour() const override { return {200, 170, 0}; }
    FindingShape Shape() const override { return FindingShape::Line; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmFindAutoCutLine cut;
        if (!cut.Excute(image)) return false;
        // Exactly one line is pushed per successful run. Count then gives 1, and the "vertical"
        // value is not counted because Count only counts values when no rects, circles, lines or
        // points exist.
        result.lines.push_back(cut.GetAuotCutLine());
        result.values.emplace_back("vertical", cut.IsVerticalCutLines() ? "true" : "false");
        return true;
    }
};

class TableDetector final : public PageDetector {
public:
    std::string Name() const override { return "tables"; }
    std::string Label() const override { return "table / cell"; }
    cv::Scalar Colour() const override { return {140, 40, 120}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmFindTable tables;
        // lineImage and cells are filled by Excute. Only cells is read afterwards.
        cv::Mat lineImage;
        CImageAlgorithmFindTable::TableCellMap cells;
        if (!tables.Excute(image, lineImage, cells)) return false;
        std::vector<TableCellBuildInfo> info;
        // The build info that GetTables fills is discarded; only the returned table rectangles are
        // kept.
        result.rects = tables.GetTables(info);
        // The cells of all tables are flattened into one list in the map's iteration order, so
        // subRects no longer records which table a cell belongs to.
        for (const auto& entry : cells)
            result.subRects.insert(result.subRects.end(), entry.second.begin(), entry.second.end());
        return true;
    }
};

// Red stamps: the library erases a stamp inside a region the host names; the candidates are the
// page's red ink, and what the eraser narrows each to is the stamp found.
class StampDetector final : public PageDetector {
public:
    std::string Name() const override { return "stamps"; }
    std::string Label() const override { return "red stamp"; }
    cv::Scalar Colour() const override { return {60, 20, 230}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        // Answering true with no rects makes a grey page a successful run with a count of zero,
        // not a failure.
        if (page.channels() != 3) return true;  // a grey page has no red stamp
        cv::Mat image = PageView(page);
        cv::Mat erased;
        // Candidates are found on the original page, while erasing works on the shared view. Each
        // candidate gets a fresh eraser object and the same output matrix.
        for (cv::Rect region : FindRedRegions(page)) {
            CImageAlgorithmRemoveStamp stamp;
            // A candidate the eraser rejects is simply left out. The detector still answers true
            // when no candidate is kept.
            if (stamp.Excute(image, region, erased)) result.rects.push_back(region);
        }
        return true;
    }
};

class PageNumberDetector final : public PageDetector {
public:
    std::string Name() const override { return "pagenumber"; }
    std::string Label() const override { return "page number"; }
    cv::Scalar Colour() const override { return {0, 120, 120}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        // The sentinel tells whether RecognizePageNum wrote a rectangle: it can answer true and
        // leave it untouched, which gives a found result with no rect.
        const cv::Rect none(-1, -1, 0, 0);
        cv::Rect number = none;
        if (!CImageRecognizeTool::RecognizePageNum(image, number)) return false;
        if (number != none) result.rects.push_back(number);
        return true;
    }
};

// The two page classifiers answer a class, shown as values.
class PageClassDetector final : public PageDetector {
public:
    std::string Name() const override { return "pageclass"; }
    std::string Label() const override { return "page type / text rotation"; }
    cv::Scalar Colour() const override { return {120, 120, 120}; }
    FindingShape Shape() const override { return FindingShape::Values; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        // Both values are recorded before the verdict, so even a negative type, which makes Run
        // answer false, leaves its type and rotation text in the result.
        const int type = CImageRecognizeTool::RecognizeImageType(image);
        const int rotation = static_cast<int>(CImageRecognizeTool::RecognizeTextRotation(image));
        result.values.emplace_back("type", std::to_string(type));
        result.values.emplace_back("rotation", std::to_string(rotation));
        return type >= 0;
    }
};

class NoiseDetector final : public PageDetector {
public:
    std::string Name() const override { return "noise"; }
    std::string Label() const override { return "noise"; }
    cv::Scalar Colour() const override { return {0, 200, 200}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        // The finder is sized from the view's width and height. The excluded rectangle is a
        // default one, that is (0, 0, 0, 0).
        CImageAlgorithmFindNoise noise(image.cols, image.rows);
        cv::Rect excluded;
        if (!noise.Excute(image, excluded, DENOISE_DOCUMENT)) return false;
        result.rects = noise.GetNoiseRegions();
        return true;
    }
};

// The main body as one rectangle, the content blocks as the smaller ones.
class MainRegionDetector final : public PageDetector {
public:
    std::string Name() const override { return "mainbody"; }
    std::string Label() const override { return "main body / content"; }
    cv::Scalar Colour() const override { return {40, 120, 40}; }
    bool Run(const cv::Mat& page, DetectorResult& result) const override {
        cv::Mat image = PageView(page);
        CImageAlgorithmFindMainRegion region(FIND_ALL_REGIONS);
        cv::Mat lineImage;
        CImageAlgorithmFindMainRegion::TableCellMap cells;
        if (!region.Excute(image, lineImage, cells)) return false;
        // An empty or degenerate body is dropped, so rects holds at most one rectangle, and
        // subRects still receives the contents.
        const cv::Rect body = region.GetMainBody(true);
        if (body.width > 0 && body.height > 0) result.rects.push_back(body);
        result.subRects = region.GetContents();
        return true;
    }
};

// The order of these pushes, not the order the classes are declared in, is the detector order used
// everywhere the list is walked. Noise, for instance, comes after main body. There are thirteen
// detectors, each pushed once.
std::vector<std::unique_ptr<PageDetector>> MakeDetectors() {
    std::vector<std::unique_ptr<PageDetector>> all;
    all.push_back(std::make_unique<SkewDetector>());
    all.push_back(std::make_unique<BorderDetector>());
    all.push_back(std::make_unique<MarkDetector>());
    all.push_back(std::make_unique<SpeckleDetector>());
    all.push_back(std::make_unique<PinholeDetector>());
    all.push_back(std::make_unique<OutlineDetector>());
    all.push_back(std::make_unique<CutLineDetector>());
    all.push_back(std::make_unique<TableDetector>());
    all.push_back(std::make_unique<StampDetector>());
    all.push_back(std::make_unique<PageNumberDetector>());
    all.push_back(std::make_unique<PageClassDetector>());
    all.push_back(std::make_unique<MainRegionDetector>());
    all.push_back(std::make_unique<NoiseDetector>());
    return all;
}

}  // namespace

// The list is built once, on the first call; C++ guarantees that initialisation of a
// function-local static happens once even when several threads call this. The detector classes
// have no fields, so one instance of each serves every page.
const std::vector<std::unique_ptr<PageDetector>>& AllDetectors() {
    static const std::vector<std::unique_ptr<PageDetector>> detectors = MakeDetectors();
    return detectors;
}

// Linear search by Name, first match wins. All thirteen names in MakeDetectors differ, so at most
// one can match, and an unknown name gives nullptr.
const PageDetector* FindDetector(const std::string& name) {
    for (const auto& d : AllDetectors())
        if (d->Name() == name) return d.get();
    return nullptr;
}

}  // namespace pageclean

// Page layout: the frame of the layout analysis, its results and the drawing of an analysis.

#include "layout/CImageAlgorithmFindMainRegion.h"

#include <opencv2/imgproc.hpp>

#include <string>

#include "internal/ImageChecks.h"
#include "internal/InputCheck.h"

namespace {

// Drawing of one kind of item in Draw: rectangle colour and thickness, label scale and colour.
struct ItemStyle {
    cv::Scalar rectColour;   // B, G, R
    int rectThickness;       // pixels
    double labelScale;       // Hershey font scale
    cv::Scalar labelColour;  // B, G, R
};

const ItemStyle kTableStyle{cv::Scalar(255, 0, 0), 2, 2.0, cv::Scalar(255, 0, 0)};
const ItemStyle kCellStyle{cv::Scalar(0, 255, 0), 1, 1.0, cv::Scalar(0, 0, 255)};
const ItemStyle kContentStyle{cv::Scalar(0, 0, 255), 1, 0.5, cv::Scalar(0, 0, 255)};
constexpr int kLabelThickness = 1;  // pixels

void DrawItem(cv::Mat& canvas, const cv::Rect& rect, int index, const ItemStyle& style) {
    cv::rectangle(canvas, rect, style.rectColour, style.rectThickness, cv::LINE_8);
    cv::putText(canvas, std::to_string(index), cv::Point(rect.x + rect.width, rect.y + rect.height),
                cv::FONT_HERSHEY_COMPLEX, style.labelScale, style.labelColour, kLabelThickness, cv::LINE_8);
}

}  // namespace

CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion()
    : CImageAlgorithmFindMainRegion(FIND_TABLES_AND_CONTENTS) {}

CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion(FindMainRegionOption option)
    : option(option), scale(1.0f), textVertical(false), mainBody(0, 0, 0, 0), detectedBody(0, 0, 0, 0) {}

CImageAlgorithmFindMainRegion::~CImageAlgorithmFindMainRegion() = default;
CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion(const CImageAlgorithmFindMainRegion&) = default;
CImageAlgorithmFindMainRegion& CImageAlgorithmFindMainRegion::operator=(
    const CImageAlgorithmFindMainRegion&) = default;

bool CImageAlgorithmFindMainRegion::Excute(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return FindRegions(image, lineImage, cellMap);
}

cv::Rect CImageAlgorithmFindMainRegion::GetMainBody(bool merged) const {
    return merged ? mainBody : detectedBody;
}

std::vector<cv::Rect> CImageAlgorithmFindMainRegion::GetTables() const { return tables; }

std::vector<cv::Rect> CImageAlgorithmFindMainRegion::GetContents() const { return contents; }

cv::Mat CImageAlgorithmFindMainRegion::Draw(const cv::Mat& image, const std::vector<cv::Rect>& tableList,
                                            const TableCellMap& cellMap,
                                            const std::vector<cv::Rect>& contentList) {
    if (algorithm::IsEmptyImage(image)) return cv::Mat();
    cv::Mat canvas;
    if (image.channels() == 1) {
        cv::cvtColor(image, canvas, cv::COLOR_GRAY2BGR);
    } else {
        canvas = image.clone();
    }
    for (size_t i = 0; i < tableList.size(); ++i)
        DrawItem(canvas, tableList[i], static_cast<int>(i), kTableStyle);
    for (const auto& entry : cellMap) {
        const std::vector<cv::Rect>& cells = entry.second;
        for (size_t k = 0; k < cells.size(); ++k) DrawItem(canvas, cells[k], static_cast<int>(k), kCellStyle);
    }
    for (size_t k = 0; k < contentList.size(); ++k) {
        DrawItem(canvas, contentList[k], static_cast<int>(k), kContentStyle);
    }
    return canvas;
}

// Not built yet: answers false and leaves the outputs and findings as they are.
bool CImageAlgorithmFindMainRegion::FindRegions(cv::Mat&, cv::Mat&, TableCellMap&) { return false; }

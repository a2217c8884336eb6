// Ruled tables: the frame of the table search and its results.

#include "layout/CImageAlgorithmFindTable.h"

#include "internal/InputCheck.h"

CImageAlgorithmFindTable::CImageAlgorithmFindTable() : CImageAlgorithmFindTable(false) {}

CImageAlgorithmFindTable::CImageAlgorithmFindTable(bool buildCellInfo)
    : scale(1.0f),
      buildCellInfo(buildCellInfo),
      lineWidthLimit(5),
      maxJointArea(100),
      jointAlignTolerance(10) {}

CImageAlgorithmFindTable::~CImageAlgorithmFindTable() = default;
CImageAlgorithmFindTable::CImageAlgorithmFindTable(const CImageAlgorithmFindTable&) = default;
CImageAlgorithmFindTable& CImageAlgorithmFindTable::operator=(const CImageAlgorithmFindTable&) = default;

bool CImageAlgorithmFindTable::Excute(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return FindTables(image, lineImage, cellMap);
}

std::vector<cv::Rect> CImageAlgorithmFindTable::GetTables(std::vector<TableCellBuildInfo>& info) const {
    info = cellInfos;
    return tables;
}

// Not built yet: answers false and leaves the outputs as they are.
bool CImageAlgorithmFindTable::FindTables(cv::Mat&, cv::Mat&, TableCellMap&) { return false; }

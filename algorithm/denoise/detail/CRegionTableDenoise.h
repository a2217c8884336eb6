#pragma once

#include "denoise/detail/CRegionMainDenoise.h"

namespace algorithm {

// Inside a table (not in a page-sized frame with fewer than 3 cells).
class CRegionTableDenoise : public CRegionMainDenoise {
public:
    bool IsNoise(const RegionContext& context, const cv::Rect& R, int n) override;
    // A TableRelation: inside the table, inside a small cell (the reference) or across the
    // table's edge.
    void SetTableRelation(int relation);

protected:
    // A blob inside a small cell Q, away from the cell's centre where values are written.
    bool JudgeInCell(const RegionContext& context, const cv::Rect& R, const cv::Rect& Q, int n,
                     const cv::Point& P, int t) const;

    int tableRelation = kInsideTable;
};

}  // namespace algorithm

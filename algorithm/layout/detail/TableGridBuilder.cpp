// Two readings of the grid are kept as the method defines them (callers depend on them):
//  - a row holding at least as many cells as there are columns lists its cells in x order
//    instead of by column slot (so the list may be longer than the column count, and the span
//    search reads position j as column j);
//  - the last row's height is measured from its first cell's bottom edge and the other rows as
//    differences of row starts, so the last row comes out about one line thickness short (the
//    same holds for the last column).

#include "layout/detail/TableGridBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "internal/PageScale.h"
#include "internal/Rounding.h"

namespace algorithm {

namespace {

constexpr float kToleranceAtReference = 15.0f;  // pixels, grows with the page
constexpr int kMinTolerance = 5;                // pixels
constexpr std::uint64_t kSpanRowFactor = 1000;  // span key = (row + 1) x 1000 + column

}  // namespace

TableGridBuilder::TableGridBuilder(const cv::Mat& image, const cv::Rect& table,
                                   const std::vector<cv::Rect>& cells)
    : pageSize_(image.empty() ? cv::Size() : image.size()),
      table_(table),
      cells_(cells),
      tolerance_(Tolerance(pageSize_)) {}

int TableGridBuilder::Tolerance(const cv::Size& pageSize) {
    float k = 1.0f;
    if (pageSize.width > 0 && pageSize.height > 0) {
        const float longSide = static_cast<float>(std::max(pageSize.width, pageSize.height));
        const float shortSide = static_cast<float>(std::min(pageSize.width, pageSize.height));
        k = std::max(std::min(shortSide / kReferenceShortSide, 1.0f),
                     std::min(longSide / kReferenceLongSide, 1.0f));
    }
    return RoundHalfAwayFromZero(kToleranceAtReference * k) + kMinTolerance;
}

void TableGridBuilder::Group(bool rows, Groups& groups) const {
    for (size_t c = 0; c < cells_.size(); ++c) {
        const int edge = rows ? cells_[c].y : cells_[c].x;
        auto found = std::find_if(groups.begin(), groups.end(), [&](const Groups::value_type& g) {
            return std::abs(edge - g.first) < tolerance_;
        });
        if (found != groups.end())
            found->second.push_back(static_cast<int>(c));
        else
            groups[edge].push_back(static_cast<int>(c));
    }
}

void TableGridBuilder::Index(Groups& groups, bool rows, std::vector<int>& indexOfCell,
                             std::vector<int>& sizes) const {
    // Within a row the cells go left to right, within a column top to bottom.
    const auto along = [&](int c) { return rows ? cells_[c].x : cells_[c].y; };
    std::vector<int> starts;
    int index = 0;
    for (auto& group : groups) {
        std::stable_sort(group.second.begin(), group.second.end(),
                         [&](int a, int b) { return along(a) < along(b); });
        for (int c : group.second) indexOfCell[c] = index;
        starts.push_back(group.first);
        ++index;
    }
    const cv::Rect& lastFirst = cells_[groups.rbegin()->second.front()];
    starts.push_back(rows ? lastFirst.y + lastFirst.height : lastFirst.x + lastFirst.width);
    sizes.clear();
    for (size_t i = 1; i < starts.size(); ++i) sizes.push_back(starts[i] - starts[i - 1]);
}

void TableGridBuilder::FillGrid(const Groups& rows, std::vector<std::vector<int>>& grid) const {
    for (const auto& row : rows) {
        if (row.second.size() < columnCount_) {
            std::vector<int> slots(columnCount_, -1);
            for (int c : row.second) slots[static_cast<size_t>(columnOfCell_[c])] = c;
            grid.push_back(slots);
        } else {
            grid.push_back(row.second);
        }
    }
}

void TableGridBuilder::FindSpans(const std::vector<std::vector<int>>& grid,
                                 TableCellBuildInfo& record) const {
    const auto sum = [](const std::vector<int>& sizes, size_t from, size_t to) {
        long long total = 0;
        for (size_t i = from; i <= to; ++i) total += sizes[i];
        return total;
    };
    for (size_t k = 0; k < rowCount_; ++k) {
        for (size_t j = 0; j < columnCount_; ++j) {
            if (grid[k][j] != -1) continue;
            bool done = false;
            for (size_t r = k; r-- > 0;) {
                const int o = grid[r][j];
                if (o < 0) continue;
                if (cells_[static_cast<size_t>(o)].height - sum(rowHeights_, r, k) >= -tolerance_) {
                    record.spans[(r + 1) * kSpanRowFactor + j].emplace_back(static_cast<int>(k),
                                                                            static_cast<int>(j));
                    done = true;
                }
                break;
            }
            if (done) continue;
            for (size_t c = j; c-- > 0;) {
                const int o = grid[k][c];
                if (o < 0) continue;
                if (cells_[static_cast<size_t>(o)].width - sum(columnWidths_, c, j) >= -tolerance_)
                    record.spans[(k + 1) * kSpanRowFactor + c].emplace_back(static_cast<int>(k),
                                                                            static_cast<int>(j));
                break;
            }
        }
    }
}

bool TableGridBuilder::Build(TableCellBuildInfo& record) {
    const bool isSubTable = record.isSubTable;
    record = TableCellBuildInfo();
    record.isSubTable = isSubTable;
    if (pageSize_.area() <= 0 || table_.width <= 0 || table_.height <= 0 || cells_.empty()) return false;

    Groups rows, columns;
    Group(true, rows);
    Group(false, columns);
    rowOfCell_.assign(cells_.size(), 0);
    columnOfCell_.assign(cells_.size(), 0);
    Index(rows, true, rowOfCell_, rowHeights_);
    Index(columns, false, columnOfCell_, columnWidths_);
    rowCount_ = rows.size();
    columnCount_ = columns.size();

    std::vector<std::vector<int>> grid;
    FillGrid(rows, grid);
    FindSpans(grid, record);

    record.tableRect = table_;
    record.cells = cells_;
    record.grid = grid;
    record.rowCount = rowCount_;
    record.columnCount = columnCount_;
    record.rowHeights = rowHeights_;
    record.columnWidths = columnWidths_;
    return true;
}

}  // namespace algorithm

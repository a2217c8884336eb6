#include "geometry/detail/OutlineCornerFeatures.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <limits>
#include <tuple>

namespace algorithm {

namespace {

// Side of a tile, pixels. Small enough that the tiles along a page outline cover a small part of
// the page, large enough that the margins around each tile stay a small overhead.
constexpr int kTileSide = 128;
// Aperture of the Sobel gradients of the corner measure, and their reach in pixels.
constexpr int kSobelAperture = 3;
constexpr int kSobelReach = kSobelAperture / 2;

// Minimum eigenvalues of the tiles of an image; tiles without set pixels in reach hold none and
// stand for exact zeros.
class TiledEigenvalues {
public:
    TiledEigenvalues(const cv::Mat& image, int blockSize)
        : rows_(image.rows),
          cols_(image.cols),
          tilesX_((image.cols + kTileSide - 1) / kTileSide),
          tilesY_((image.rows + kTileSide - 1) / kTileSide),
          tiles_(static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesY_)) {
        // An eigenvalue reads the covariance over the window (blockSize / 2 either way) of
        // gradients that read one pixel further; one pixel more keeps clear of the view's edge.
        const int reach = blockSize / 2 + kSobelReach + 1;
        const cv::Rect whole(0, 0, cols_, rows_);
        for (int ty = 0; ty < tilesY_; ++ty) {
            for (int tx = 0; tx < tilesX_; ++tx) {
                const cv::Rect core = Core(tx, ty);
                const cv::Rect around = cv::Rect(core.x - reach, core.y - reach, core.width + 2 * reach,
                                                 core.height + 2 * reach) &
                                        whole;
                if (cv::countNonZero(image(around)) == 0) {
                    anySkipped_ = true;
                    continue;
                }
                // Filters read past the edge of a view into its parent image where there is one, and
                // reflect only at the image's own border, as on the whole image; the covariance
                // window stays inside the view for every pixel of the core.
                cv::Mat eigenvalues;
                cv::cornerMinEigenVal(image(around), eigenvalues, blockSize, kSobelAperture,
                                      cv::BORDER_DEFAULT);
                tiles_[Index(tx, ty)] =
                    eigenvalues(cv::Rect(core.x - around.x, core.y - around.y, core.width, core.height))
                        .clone();
            }
        }
    }

    int TilesX() const { return tilesX_; }
    int TilesY() const { return tilesY_; }
    cv::Rect Core(int tx, int ty) const {
        const int x = tx * kTileSide;
        const int y = ty * kTileSide;
        return cv::Rect(x, y, std::min(kTileSide, cols_ - x), std::min(kTileSide, rows_ - y));
    }
    const cv::Mat& Tile(int tx, int ty) const { return tiles_[Index(tx, ty)]; }

    // Eigenvalue at (x, y) inside the image: 0 in a skipped tile.
    float At(int x, int y) const {
        const cv::Mat& tile = tiles_[Index(x / kTileSide, y / kTileSide)];
        return tile.empty() ? 0.0f : tile.at<float>(y % kTileSide, x % kTileSide);
    }

    // The largest eigenvalue of the image (the skipped tiles count as zeros).
    float Max() const {
        float best = anySkipped_ ? 0.0f : -std::numeric_limits<float>::max();
        for (const cv::Mat& tile : tiles_) {
            if (tile.empty()) continue;
            double tileMax = 0.0;
            cv::minMaxLoc(tile, nullptr, &tileMax);
            best = std::max(best, static_cast<float>(tileMax));
        }
        return best;
    }

private:
    size_t Index(int tx, int ty) const {
        return static_cast<size_t>(ty) * static_cast<size_t>(tilesX_) + static_cast<size_t>(tx);
    }

    int rows_;
    int cols_;
    int tilesX_;
    int tilesY_;
    std::vector<cv::Mat> tiles_;
    bool anySkipped_ = false;
};

struct Candidate {
    float strength;
    int y;
    int x;
};

}  // namespace

std::vector<cv::Point2f> OutlineCornerFeatures(const cv::Mat& outline, int maxCorners, double qualityLevel,
                                               double minDistance, int blockSize) {
    CV_Assert(outline.type() == CV_8UC1 && blockSize >= 1);
    std::vector<cv::Point2f> corners;
    if (outline.empty()) return corners;
    const TiledEigenvalues eigen(outline, blockSize);

    // Values at or below the quality level of the strongest are cleared; a candidate is a
    // non-zero value no smaller than its eight neighbours (after clearing), away from the image
    // border.
    const float threshold = static_cast<float>(static_cast<double>(eigen.Max()) * qualityLevel);
    const auto kept = [&](int x, int y) {
        const float value = eigen.At(x, y);
        return value > threshold ? value : 0.0f;
    };
    std::vector<Candidate> candidates;
    for (int ty = 0; ty < eigen.TilesY(); ++ty) {
        for (int tx = 0; tx < eigen.TilesX(); ++tx) {
            if (eigen.Tile(tx, ty).empty()) continue;
            const cv::Rect core = eigen.Core(tx, ty);
            const int yEnd = std::min(core.y + core.height, outline.rows - 1);
            const int xEnd = std::min(core.x + core.width, outline.cols - 1);
            for (int y = std::max(core.y, 1); y < yEnd; ++y) {
                for (int x = std::max(core.x, 1); x < xEnd; ++x) {
                    const float value = kept(x, y);
                    if (value == 0.0f) continue;
                    bool peak = true;
                    for (int dy = -1; dy <= 1 && peak; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (kept(x + dx, y + dy) > value) {
                                peak = false;
                                break;
                            }
                        }
                    }
                    if (peak) candidates.push_back({value, y, x});
                }
            }
        }
    }
    // Strongest first; on equal strength the later position in row-major order first.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.strength, a.y, a.x) > std::tie(b.strength, b.y, b.x);
    });

    const double minDistanceSquared = minDistance * minDistance;
    for (const Candidate& candidate : candidates) {
        const cv::Point2f point(static_cast<float>(candidate.x), static_cast<float>(candidate.y));
        bool clear = true;
        if (minDistance >= 1.0) {
            for (const cv::Point2f& taken : corners) {
                const float dx = point.x - taken.x;
                const float dy = point.y - taken.y;
                if (dx * dx + dy * dy < minDistanceSquared) {
                    clear = false;
                    break;
                }
            }
        }
        if (!clear) continue;
        corners.push_back(point);
        if (maxCorners > 0 && static_cast<int>(corners.size()) == maxCorners) break;
    }
    return corners;
}

}  // namespace algorithm

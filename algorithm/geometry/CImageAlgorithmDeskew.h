#pragma once

#include <opencv2/core.hpp>

#include <map>
#include <vector>

#include "frame/AlgorithmExport.h"

// Measures the skew of a scanned page's text lines.
//
// Angle convention: degrees, measured from the x axis towards the y axis of the image (x right,
// y down), so a text line that descends to the right has a positive angle. Rotating the page by
// the measured angle with CImageAlgorithmCommon::RotateImage straightens it. RotateImage takes
// one- and three-channel pages; a four-channel (BGRA) page measured here makes OpenCV raise its
// error there, so drop its alpha first (cv::cvtColor with COLOR_BGRA2BGR).
//
// Method: each text line is smeared into a horizontal bar; every bar large enough votes the
// angle of its minimum-area rectangle into half-degree bins; the fullest bin (nearest to zero on
// ties) is averaged.
class ALGORITHM_API CImageAlgorithmDeskew {
public:
    CImageAlgorithmDeskew();
    ~CImageAlgorithmDeskew();
    CImageAlgorithmDeskew(const CImageAlgorithmDeskew&) = default;
    CImageAlgorithmDeskew& operator=(const CImageAlgorithmDeskew&) = default;

    // Measures the skew of an 8-bit page with 1, 3 (BGR) or 4 (BGRA) channels into skewAngle
    // and sets scale from the page size. The image is not modified.
    // Returns false, keeping skewAngle, for an empty image, another channel count, or a page
    // where no bar qualifies (e.g. a blank page). Returns true but also keeps skewAngle when the
    // winning bin holds only angles within 0.01 degrees of zero (a straight page measured by a
    // fresh object reads 0.0).
    bool Excute(cv::Mat& image);

    // Skew of the last successful run in degrees; 0.0 before any.
    float GetSkewAngle();

    // Mean angle of the long straight segments of a binary 8-bit one-channel page (white paper,
    // black ink), in degrees, same sign convention as GetSkewAngle. Segments are probabilistic
    // Hough segments at least cols / 5 long; those steeper than 45 degrees are left out.
    // 0 for an empty image or a page without a qualifying segment (no evidence of skew).
    static float CalcSkewAngleByLines(cv::Mat& image);

    // Folded angle of the minimum-area rectangle of all ink of a grey 8-bit one-channel page, in
    // degrees in [-45, 45), same sign convention as GetSkewAngle. Ink is every sample of 200 or
    // below that survives a 3 x 3 erosion. 0 for an empty image or a page without ink.
    static float CalcSkewAngleByRect(cv::Mat& image);

protected:
    // Angle bins: key = the angle in hundredths of a degree truncated to a multiple of 50
    // (with -1 for (-0.5, 0)); value = the folded angles that fell into the bin.
    using AngleLevels = std::map<int, std::vector<float>>;

    // The run of Excute: preprocess, vote, decide into angle. False (angle unchanged) for an
    // empty image, failed preprocessing or no vote.
    bool ComputeSkewAngle(cv::Mat& image, float& angle);

    // Sets scale = max(rows, cols) / 3508. grey: the page itself for one channel (shared), else
    // its blue-first grey (0.114 B + 0.587 G + 0.299 R, alpha ignored). binary: Otsu threshold
    // of grey, inverted (ink 255). smeared: binary dilated by a (2h + 1) x 1 rectangle,
    // h = round(scale x 24). False for an empty image or a channel count other than 1, 3, 4.
    bool Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& binary, cv::Mat& smeared);

    // Votes the folded minimum-area-rectangle angle of every contour of smeared (outer and
    // inner, corner points only) into angleLevels, skipping contours whose area is below
    // 15000 x scale and whose open arc length is below cols / 3. Always true.
    bool GetAngleLevelFromBlock(cv::Mat& smeared, AngleLevels& angleLevels);

    // Picks the fullest bin (on equal counts the key of smallest magnitude, -1 counting as 1,
    // then the lower key) and sets angle to the mean of its angles farther than 0.01 degrees
    // from zero. angle is unchanged for empty bins or when no such angle remains.
    void ComputeSkewByAngleLevel(AngleLevels& angleLevels, float& angle);

    float scale;      // page size relative to A4 at 300 dpi: max(rows, cols) / 3508
    float skewAngle;  // degrees
};

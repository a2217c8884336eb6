#pragma once

// Realistic sample scans with known defects, composed from the drawing primitives of
// TestPages.h: what an archive's scanner delivers on a bad day. Used by the demo, the program
// tests and the batch benchmarks, so all three look at the same pages.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace testpages {

// Where a sample's pixels come from, for measuring a cleaner on it: one mask (CV_8U, 255 = in,
// the size of its page) per drawn defect, and the text ink as drawn before any defect.
struct SampleMask {
    std::string what;  // "text", or the defect: "borders", "holes", "specks", "blot", "stamp", "bed"
    int page = 0;      // index into SamplePage::pages
    cv::Mat mask;
};

struct SamplePage {
    std::string name;               // file name, extension included (".png", ".jpg", ".tif")
    std::vector<cv::Mat> pages;     // one, or several for a multi-page TIFF
    std::string defects;            // what is wrong with it, in words
    std::vector<SampleMask> truth;  // filled only when asked for (DrawSampleSet's withTruth)
};

// Scatters dark specks of 2-6 pixels across the page, away from nothing in particular: dust on
// the glass. Returns their bounding boxes.
std::vector<cv::Rect> AddSpecks(cv::Mat& page, int count, unsigned seed);

// Adds mild sensor noise (Gaussian, sigma in grey levels), saturating at 0 and 255.
void AddSensorNoise(cv::Mat& page, double sigma, unsigned seed);

// Lays a page on a dark scanner bed: the page turned by angleDegrees about its centre inside a
// canvas margin pixels larger on every side, the bed's grey level bed. Returns the canvas.
cv::Mat PlaceOnDarkBed(const cv::Mat& page, double angleDegrees, int margin, int bed = 30);

// Two facing pages side by side with a shaded gutter between them (a book opened on the glass);
// the gutter's darkest column is at the returned canvas's middle.
cv::Mat DrawDoublePageScan(const cv::Mat& left, const cv::Mat& right, int gutterWidth);

// The demo's sample set: a skewed page with black borders, punch holes, specks, a red stamp over
// text, a double-page book scan, a page on a dark bed and a two-page TIFF. dpi sets the size
// (300 = A4 at 3508 x 2479). withTruth also fills each sample's truth masks: the text ink of every
// page and the pixels each defect darkened (the stamp: the pixels it coloured).
std::vector<SamplePage> DrawSampleSet(int dpi = 300, unsigned seed = 1, bool withTruth = false);

}  // namespace testpages

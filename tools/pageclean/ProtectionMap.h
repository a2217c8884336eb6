#pragma once

// What on a page must survive cleaning, measured once per page and shared by every kind of
// finding. The ink (Otsu on the grey page) is cut into connected pieces, and each piece gets a
// role judged against the page's own text height (the median height of letter-like pieces), so
// that a 45-dpi page is measured as a 45-dpi page:
//
//  - letters that stand in a row with other letters (text lines), isolated letter-sized glyphs
//    (folios, initials, symbols), rulings and large marks that do not touch the image edge,
//    and everything inside a picture (colour-rich, halftone) are protected;
//  - dust (a fraction of the text height) and solid blots are protected only when they sit
//    next to a letter: an "i" dot, an accent, a full stop, a comma;
//  - large dark masses that touch the image edge (scanner borders) are not protected.
//
// The content box holds the text lines and pictures; what lies outside it is margin.

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace pageclean {

enum class InkRole : std::uint8_t {
    Dust,        // small, alone: may go
    Blot,        // solid, round-ish, larger than a letter's dot, alone: may go
    EdgeMass,    // large, solid, touching the image edge: a scanner border
    LineLetter,  // a letter in a row of letters
    Glyph,       // letter-sized, alone (folio, initial, symbol)
    Attached,    // dust or blot next to a letter (dot, accent, stop)
    Ruling,      // long and thin
    Large,       // large, away from the edge or not solid (ornament, picture piece)
    Picture,     // inside a picture region
};

// Whether a role keeps the piece from being erased.
bool IsProtected(InkRole role);
// Words for the reason a finding is kept.
const char* RoleReason(InkRole role);

struct InkPiece {
    cv::Rect box;
    int area = 0;
    InkRole role = InkRole::Dust;
};

class ProtectionMap {
public:
    // page: 8-bit, 1, 3 (BGR) or 4 (BGRA) channels. An empty page gives an empty map.
    explicit ProtectionMap(const cv::Mat& page);

    bool Empty() const { return grey_.empty(); }
    const cv::Mat& Grey() const { return grey_; }
    // 255 on ink.
    const cv::Mat& Ink() const { return ink_; }
    // 255 on the pixels of region (its size) that must not change: protected pieces, grown by a
    // small halo, and pictures. Built on demand: most of a page is never asked about.
    cv::Mat ProtectedIn(const cv::Rect& region) const;
    // Component labels of Ink (CV_32S); label i is Pieces()[i], label 0 is paper.
    const cv::Mat& Labels() const { return labels_; }
    const std::vector<InkPiece>& Pieces() const { return pieces_; }

    // Median height of the letters in pixels (an estimate from the page size when there is no text).
    double TextHeight() const { return textHeight_; }
    // Text lines and pictures together; empty when the page holds neither.
    cv::Rect ContentBox() const { return content_; }
    const std::vector<cv::Rect>& Pictures() const { return pictures_; }
    // Colour-rich picture regions (a subset of Pictures) and whether they cover much of the page.
    const std::vector<cv::Rect>& ColourPictures() const { return colourPictures_; }
    bool IsColourPicturePage() const { return colourPicturePage_; }
    // Grey level of the paper (the most frequent light level).
    int PaperGrey() const { return paperGrey_; }

    // Share of the pixels of region that are protected.
    double ProtectedShare(const cv::Rect& region) const;
    // The most frequent protecting role among the pieces meeting region; Dust when none protects.
    InkRole DominantProtectedRole(const cv::Rect& region) const;
    // Share of the page covered by dark masses that touch the image edge (borders, a scanner bed).
    double EdgeMassShare() const;
    // Ink pixels inside the content box (the denominator of the erased-in-content share).
    int ContentInk() const { return contentInk_; }

private:
    void Classify();
    void FindLines();
    void FindPictures(const cv::Mat& page);
    void Attach();
    void Paint();

    cv::Mat grey_;
    cv::Mat ink_;
    cv::Mat labels_;
    std::vector<uchar> keep_;  // 255 for the labels of protected pieces
    int halo_ = 1;
    std::vector<InkPiece> pieces_;
    std::vector<float> fill_;  // ink share of each piece's box
    double textHeight_ = 0.0;
    cv::Rect content_;
    std::vector<cv::Rect> pictures_;
    std::vector<cv::Rect> colourPictures_;
    bool colourPicturePage_ = false;
    int paperGrey_ = 255;
    int contentInk_ = 0;
};

// Union of overlapping rectangles, repeated until none overlap.
std::vector<cv::Rect> MergeOverlapping(std::vector<cv::Rect> boxes);

}  // namespace pageclean

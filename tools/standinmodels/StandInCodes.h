#pragma once

// How the stand-in networks are steered by the image they are given.
//
// The stand-ins replace trained networks in builds and tests. They honour the input and output
// contracts of the real networks, but their answers are chosen by colour codes painted on the
// page, so that tests can reach every decision of the recognisers:
//
// - Classifiers (page number, image type, text rotation) look at the darkest blue and the darkest
//   green sample of their input. The darkest blue picks the class, the darkest green the score of
//   that class; every other class scores 0. Paper (255) and blue levels of classes the network
//   does not have give all-zero scores (argmax class 0 with score 0).
// - Detectors (stamp, main body, handwriting) look at the darkest green sample. Its level picks a
//   scenario: a fixed list of detection rows (class, score, left, top, right, bottom as fractions
//   of the input). Paper gives no detection at all (all-zero rows).
//
// Levels are whole multiples of kLevelStep; a sample within kLevelCore of a level counts as that
// level, one kLevelStep / 2 or more away as none. Black ink (0) is blue level "class 15" (no such
// class: zero scores), green score level 0 (1.0) and detector scenario 0.
//
// This header is shared by the generator that writes the stand-ins and by the tests.

#include <array>

namespace standin {

constexpr int kLevelStep = 16;  // 8-bit sample units between two neighbouring levels
constexpr int kLevelCore = 4;   // samples this close to a level count fully as that level
constexpr int kPaper = 255;     // lighter than every level: no class, no score, no scenario

// ---------------------------------------------------------------------------------------------
// Classifiers
// ---------------------------------------------------------------------------------------------

constexpr int kPageNumberClasses = 2;  // 1 = page number
constexpr int kImageTypeClasses = 7;   // 0..3 answered as they are, 4..6 fold into 4
constexpr int kRotationClasses = 5;    // 0..3 rotation classes, 4 is never answered

// Blue sample that selects class cls: class 0 is 239, each further class 16 darker.
constexpr int ClassBlue(int cls) { return 239 - kLevelStep * cls; }

// Score of the selected class for each green level (green = 16 x level).
constexpr int kScoreLevels = 16;
constexpr std::array<float, kScoreLevels> kScores{1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f,
                                                  0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.3f,  0.2f, 0.1f};

constexpr int ScoreGreen(int level) { return kLevelStep * level; }

// Level of a score listed in kScores; -1 when it is not listed.
constexpr int ScoreLevel(float score) {
    for (int level = 0; level < kScoreLevels; ++level) {
        if (kScores[static_cast<size_t>(level)] == score) return level;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Detectors
// ---------------------------------------------------------------------------------------------

// One detection row: class id, score and the box as fractions of the input's width and height.
struct Row {
    float classId;
    float score;
    float left;
    float top;
    float right;
    float bottom;
};

constexpr int kRowsPerAnswer = 4;  // every detector answers 1 x 1 x 4 x 7
using Scenario = std::array<Row, kRowsPerAnswer>;
constexpr Row kNoRow{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Green sample that selects scenario s.
constexpr int ScenarioGreen(int scenario) { return kLevelStep * scenario; }

// Stamp detector (input 600 x 820).
namespace stamp {
constexpr int kPrintedInk = 0;  // black text and red stamps: one stamp in the upper middle
constexpr int kOneBox = 1;      // one box for the widening rules
constexpr int kRightEdge = 2;   // a box reaching the right edge
constexpr int kThresholds = 3;  // a class 1 row at 0.6 exactly, a class 2 row, two accepted rows
constexpr std::array<Scenario, 4> kScenarios{{
    {{{1.0f, 0.9f, 0.35f, 0.05f, 0.6f, 0.2f}, kNoRow, kNoRow, kNoRow}},
    {{{1.0f, 0.95f, 0.25f, 0.25f, 0.5f, 0.5f}, kNoRow, kNoRow, kNoRow}},
    {{{1.0f, 0.9f, 0.9f, 0.1f, 1.0f, 0.2f}, kNoRow, kNoRow, kNoRow}},
    {{{1.0f, 0.6f, 0.1f, 0.1f, 0.2f, 0.2f},
      {2.0f, 0.9f, 0.3f, 0.1f, 0.4f, 0.2f},
      {1.0f, 0.65f, 0.5f, 0.5f, 0.6f, 0.6f},
      {1.0f, 0.95f, 0.7f, 0.7f, 0.8f, 0.8f}}},
}};
}  // namespace stamp

// Main-body detector (input 600 x 600). Class 1 is the body, class 2 an object in the margin.
namespace mainbody {
constexpr int kPrintedInk = 0;  // a body with typical margins
constexpr int kUnion = 1;       // two class 1 boxes united; a class 1 row at 0.2 exactly ignored
constexpr int kLeftBottom = 2;  // a tall object left of the body, a wide one below it
constexpr int kRightTop = 3;    // a tall object right of the body, a wide one above it
constexpr int kInverted = 4;    // inverted class 1 and class 2 boxes (ignored) and a valid body
constexpr int kNothing = 5;     // rows below the threshold or of other classes
constexpr int kPastEdge = 6;    // a body box reaching the right and bottom edges
constexpr std::array<Scenario, 7> kScenarios{{
    {{{1.0f, 0.9f, 0.1f, 0.08f, 0.9f, 0.92f}, kNoRow, kNoRow, kNoRow}},
    {{{1.0f, 0.9f, 0.2f, 0.2f, 0.5f, 0.5f},
      {1.0f, 0.3f, 0.4f, 0.3f, 0.8f, 0.7f},
      {1.0f, 0.2f, 0.0f, 0.0f, 0.1f, 0.1f},
      kNoRow}},
    {{{1.0f, 0.9f, 0.3f, 0.3f, 0.7f, 0.7f},
      {2.0f, 0.5f, 0.05f, 0.3f, 0.1f, 0.7f},
      {2.0f, 0.5f, 0.3f, 0.85f, 0.7f, 0.9f},
      {2.0f, 0.5f, 0.5f, 0.5f, 0.6f, 0.6f}}},
    {{{1.0f, 0.9f, 0.1f, 0.2f, 0.6f, 0.9f},
      {2.0f, 0.25f, 0.85f, 0.2f, 0.9f, 0.8f},
      {2.0f, 0.5f, 0.2f, 0.02f, 0.8f, 0.05f},
      kNoRow}},
    {{{1.0f, 0.9f, 0.6f, 0.2f, 0.4f, 0.8f},
      {1.0f, 0.9f, 0.2f, 0.3f, 0.5f, 0.6f},
      {3.0f, 0.9f, 0.0f, 0.0f, 1.0f, 1.0f},
      {2.0f, 0.9f, 0.9f, 0.9f, 0.8f, 0.8f}}},
    {{{1.0f, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f},
      {2.0f, 0.1f, 0.0f, 0.0f, 0.1f, 0.1f},
      {3.0f, 0.9f, 0.2f, 0.2f, 0.8f, 0.8f},
      kNoRow}},
    {{{1.0f, 0.9f, 0.5f, 0.5f, 1.0f, 1.0f}, kNoRow, kNoRow, kNoRow}},
}};
}  // namespace mainbody

// Handwriting detector (input 600 x 600, one block of the page at a time).
namespace handwriting {
constexpr int kPrintedInk = 0;      // one box over the middle of the block
constexpr int kSmallThenLarge = 1;  // a box, a larger one over it, and a separate one
constexpr int kLargeThenSmall = 2;  // a box and a smaller one inside it
constexpr int kRejected = 3;        // a class 1 row at 0.6 exactly and a class 2 row
constexpr int kWholeBlock = 4;      // one box over the whole block
constexpr std::array<Scenario, 5> kScenarios{{
    {{{1.0f, 0.9f, 0.1f, 0.1f, 0.9f, 0.9f}, kNoRow, kNoRow, kNoRow}},
    {{{1.0f, 0.9f, 0.2f, 0.2f, 0.5f, 0.5f},
      {1.0f, 0.8f, 0.15f, 0.15f, 0.55f, 0.55f},
      {1.0f, 0.7f, 0.7f, 0.7f, 0.9f, 0.9f},
      kNoRow}},
    {{{1.0f, 0.9f, 0.1f, 0.1f, 0.6f, 0.6f}, {1.0f, 0.9f, 0.2f, 0.2f, 0.5f, 0.5f}, kNoRow, kNoRow}},
    {{{1.0f, 0.6f, 0.1f, 0.1f, 0.6f, 0.6f}, {2.0f, 0.9f, 0.2f, 0.2f, 0.5f, 0.5f}, kNoRow, kNoRow}},
    {{{1.0f, 0.9f, 0.0f, 0.0f, 1.0f, 1.0f}, kNoRow, kNoRow, kNoRow}},
}};
}  // namespace handwriting

}  // namespace standin

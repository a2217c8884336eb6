// The document-kind noise finder: strategy table, unknown kinds, what a run hands to the
// strategy and how failures inside a strategy are contained.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "Algorithm.h"
#include "FrameProbes.h"
#include "denoise/CDocDenoise.h"
#include "denoise/CDrawingSheetDenoise.h"
#include "denoise/CLicenceDenoise.h"
#include "denoise/COtherDenoise.h"
#include "denoise/CTableDenoise.h"

namespace {

// A strategy that records what it was given and answers with a fixed list, or fails.
class ScriptedStrategy : public IDenoise {
public:
    // Selects how Denoise ends. None returns answer. StdError throws a std::runtime_error.
    // OpenCvError raises a cv::Exception through CV_Error. NonStdError throws an int, which is
    // outside the std::exception hierarchy.
    enum class Failure { None, StdError, OpenCvError, NonStdError };

    // Returned only when failure is None, so a run that throws must never let this list reach the
    // noise list.
    std::vector<cv::Rect> answer;
    Failure failure = Failure::None;
    // Counts Denoise calls. It is bumped before any throw, so a failing run still counts as one.
    int runs = 0;
    // Starts at -1, which no real scale takes, so a value here proves Denoise was reached.
    float seenScale = -1.0f;
    cv::Size seenSize;
    // Starts at a negative-size rectangle that no test passes in, so a changed value proves
    // SetExcludedRegion was called.
    cv::Rect seenExcluded{-1, -1, -1, -1};

    // Records the call, the scale and the page size before acting on failure. Because of that, the
    // error test can check that the strategy ran even when Excute reports false.
    std::vector<cv::Rect> Denoise(cv::Mat& image, float scale) override {
        ++runs;
        seenScale = scale;
        seenSize = image.size();
        switch (failure) {
            case Failure::StdError:
                throw std::runtime_error("strategy failed");
            case Failure::OpenCvError:
                CV_Error(cv::Error::StsBadArg, "strategy failed");
            case Failure::NonStdError:
                throw 42;
            case Failure::None:
                break;
        }
        return answer;
    }

    // Only stores the region; the run test reads it back to see what Excute forwarded.
    void SetExcludedRegion(const cv::Rect& region) override { seenExcluded = region; }
};

// Puts a scripted strategy in place of the one for type and returns it.
ScriptedStrategy* Script(FindNoiseProbe& noise, Denoise_Type type) {
    // The raw pointer is taken before ownership moves into the map. It stays valid only while that
    // map entry is not replaced; calling Script again for the same type destroys the earlier
    // scripted strategy.
    auto strategy = std::make_unique<ScriptedStrategy>();
    ScriptedStrategy* raw = strategy.get();
    // Assigning over the existing key destroys the real strategy for that kind, so only this test
    // object is affected.
    noise.strategies[type] = std::move(strategy);
    return raw;
}

// A single-channel all-white page, 350 rows by 248 columns by default.
cv::Mat WhitePage(int rows = 350, int cols = 248) { return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(255)); }

// A non-empty list preset before a run, so a test can tell whether a run kept the list or replaced
// it.
const std::vector<cv::Rect> kEarlierNoise{cv::Rect(4, 5, 6, 7), cv::Rect(40, 50, 2, 2)};

// Keys 0 to 4 must each hold a non-null strategy of the listed class, in that order. Every one
// must also derive from CDocDenoise.
TEST(FrameFindNoise, HasOneStrategyInstancePerDocumentKind) {
    FindNoiseProbe noise(2480, 3508);
    ASSERT_EQ(noise.strategies.size(), 5u);
    const std::vector<const std::type_info*> expected{&typeid(CDocDenoise), &typeid(CTableDenoise),
                                                      &typeid(CLicenceDenoise), &typeid(CDrawingSheetDenoise),
                                                      &typeid(COtherDenoise)};
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        const auto found = noise.strategies.find(static_cast<Denoise_Type>(type));
        ASSERT_NE(found, noise.strategies.end());
        ASSERT_NE(found->second, nullptr);
        const IDenoise& strategy = *found->second;
        // typeid on a reference to a polymorphic object yields its dynamic type, so this checks
        // the exact class, not just the IDenoise base.
        EXPECT_EQ(typeid(strategy), *expected[static_cast<size_t>(type)]);
        // the four other kinds behave as the document kind
        EXPECT_NE(dynamic_cast<CDocDenoise*>(found->second.get()), nullptr);
    }
}

TEST(FrameFindNoise, UnknownTypeAnswersFalseAndKeepsNoiseList) {
    // Out-of-range kinds on both sides of 0..4. INT_MIN is written as -2147483647 - 1 because
    // 2147483648 does not fit in an int literal.
    for (int type : {5, -1, 6, 1000, -2147483647 - 1}) {
        SCOPED_TRACE("type " + std::to_string(type));
        FindNoiseProbe noise(2480, 3508);
        noise.noiseRegions = kEarlierNoise;
        cv::Mat page = WhitePage();
        cv::Rect excluded(0, 0, 10, 10);
        EXPECT_FALSE(noise.Excute(page, excluded, static_cast<Denoise_Type>(type)));
        EXPECT_EQ(noise.GetNoiseRegions(), kEarlierNoise);
    }
}

TEST(FrameFindNoise, RunHandsExcludedRegionPageAndScaleToChosenStrategyOnly) {
    // The scale seen by the strategy is 1000/2479 ≈ 0.403, even though the page is only 200 by
    // 300. The scale therefore follows the constructor's sizes, not the page.
    FindNoiseProbe noise(1000, 1000);
    ScriptedStrategy* chosen = Script(noise, DENOISE_LICENCE);
    // A second scripted kind that must stay idle, proving that only the requested kind runs.
    ScriptedStrategy* other = Script(noise, DENOISE_DOCUMENT);
    chosen->answer = {cv::Rect(1, 2, 3, 4)};
    noise.noiseRegions = kEarlierNoise;

    cv::Mat page = WhitePage(300, 200);
    cv::Rect excluded(10, 20, 30, 40);
    EXPECT_TRUE(noise.Excute(page, excluded, DENOISE_LICENCE));

    EXPECT_EQ(chosen->runs, 1);
    EXPECT_EQ(chosen->seenExcluded, cv::Rect(10, 20, 30, 40));
    // cv::Size is width by height, so a 300-row, 200-column page reads as Size(200, 300).
    EXPECT_EQ(chosen->seenSize, cv::Size(200, 300));
    EXPECT_FLOAT_EQ(chosen->seenScale, 1000.0f / 2479.0f);
    EXPECT_EQ(other->runs, 0);
    // the findings replace the earlier list
    EXPECT_EQ(noise.GetNoiseRegions(), std::vector<cv::Rect>{cv::Rect(1, 2, 3, 4)});
    // The excluded region is passed by reference and must come back unchanged.
    EXPECT_EQ(excluded, cv::Rect(10, 20, 30, 40));
}

// A failure inside the strategy used to be reported as a successful run without noise; the host
// could not tell "no noise" from "could not look".
TEST(FrameFindNoise, ErrorInsideStrategyKeepsNoiseListAndAnswersFalse) {
    const std::vector<std::pair<std::string, ScriptedStrategy::Failure>> failures{
        {"std::exception", ScriptedStrategy::Failure::StdError},
        {"cv::Exception", ScriptedStrategy::Failure::OpenCvError},
        {"non-standard exception", ScriptedStrategy::Failure::NonStdError},
    };
    for (const auto& [name, failure] : failures) {
        SCOPED_TRACE(name);
        FindNoiseProbe noise(2480, 3508);
        ScriptedStrategy* strategy = Script(noise, DENOISE_TABLE);
        strategy->failure = failure;
        // A non-empty answer would show up in the list if Excute ever used the output of a run
        // that threw.
        strategy->answer = {cv::Rect(9, 9, 9, 9)};
        noise.noiseRegions = kEarlierNoise;
        cv::Mat page = WhitePage();
        cv::Rect excluded;
        bool result = false;
        // Excute must contain all three kinds itself, including the int, and report them as false.
        EXPECT_NO_THROW(result = noise.Excute(page, excluded, DENOISE_TABLE));
        EXPECT_FALSE(result);
        EXPECT_EQ(strategy->runs, 1);
        EXPECT_EQ(noise.GetNoiseRegions(), kEarlierNoise);
    }
}

// A blank page has no noise whatever its kind: every run succeeds and clears the earlier list.
TEST(FrameFindNoise, BlankPageOfEveryKindReplacesListWithNoNoise) {
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The real strategies run here on a 248 by 350 white page, the size of the default
        // WhitePage.
        FindNoiseProbe noise(248, 350);
        noise.noiseRegions = kEarlierNoise;
        cv::Mat page = WhitePage();
        cv::Rect excluded;
        EXPECT_TRUE(noise.Excute(page, excluded, static_cast<Denoise_Type>(type)));
        EXPECT_TRUE(noise.GetNoiseRegions().empty());
    }
}

// Copy construction and copy assignment must each give distinct strategy objects of the same
// dynamic type, plus a noise list that shares nothing with the source.
TEST(FrameFindNoise, CopiesOwnTheirStrategiesAndNoiseList) {
    FindNoiseProbe original(2480, 3508);
    original.noiseRegions = kEarlierNoise;
    FindNoiseProbe copied(original);
    // Built with different sizes, so the assignment has to overwrite all of it.
    FindNoiseProbe assigned(100, 100);
    assigned = original;

    for (FindNoiseProbe* copy : {&copied, &assigned}) {
        EXPECT_EQ(copy->GetNoiseRegions(), kEarlierNoise);
        ASSERT_EQ(copy->strategies.size(), 5u);
        for (const auto& entry : copy->strategies) {
            ASSERT_NE(entry.second, nullptr);
            EXPECT_NE(entry.second.get(), original.strategies.at(entry.first).get());
            const IDenoise& copied = *entry.second;
            const IDenoise& originalStrategy = *original.strategies.at(entry.first);
            EXPECT_EQ(typeid(copied), typeid(originalStrategy));
        }
    }

    // Growing and editing the source after copying would show through any shared storage.
    original.noiseRegions.push_back(cv::Rect(0, 0, 1, 1));
    original.noiseRegions[0].x = 99;
    EXPECT_EQ(copied.GetNoiseRegions(), kEarlierNoise);
    EXPECT_EQ(assigned.GetNoiseRegions(), kEarlierNoise);

    // a copy runs its own strategies
    ScriptedStrategy* copyStrategy = Script(copied, DENOISE_DOCUMENT);
    // Replacing a strategy in the source must not reach the copy's map.
    ScriptedStrategy* originalStrategy = Script(original, DENOISE_DOCUMENT);
    cv::Mat page = WhitePage();
    cv::Rect excluded;
    EXPECT_TRUE(copied.Excute(page, excluded, DENOISE_DOCUMENT));
    EXPECT_EQ(copyStrategy->runs, 1);
    EXPECT_EQ(originalStrategy->runs, 0);
}

TEST(FrameFindNoise, DocumentStrategyKeepsExcludedRegionAndAnswersEmptyPageWithNoNoise) {
    // Exposes CDocDenoise's protected tuning fields so their constructor values can be checked.
    struct DocProbe : CDocDenoise {
        using CDocDenoise::excludedRegion;
        using CDocDenoise::maxArea;
        using CDocDenoise::mediumInk;
        using CDocDenoise::scale;
        using CDocDenoise::smallInk;
        using CDocDenoise::tinyInk;
        using CDocDenoise::tinySize;
    };
    DocProbe strategy;
    EXPECT_EQ(strategy.excludedRegion, cv::Rect(0, 0, 0, 0));
    EXPECT_EQ(strategy.scale, 1.0f);
    EXPECT_EQ(strategy.maxArea, 2500);
    EXPECT_EQ(strategy.tinySize, 8);
    EXPECT_EQ(strategy.tinyInk, 5);
    EXPECT_EQ(strategy.smallInk, 40);
    EXPECT_EQ(strategy.mediumInk, 200);

    strategy.SetExcludedRegion(cv::Rect(1, 2, 3, 4));
    EXPECT_EQ(strategy.excludedRegion, cv::Rect(1, 2, 3, 4));

    cv::Mat empty;
    // A default-constructed Mat yields an empty list.
    EXPECT_TRUE(strategy.Denoise(empty, 1.0f).empty());
}

}  // namespace

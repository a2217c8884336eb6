// The accepted-input check every Excute makes first.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>

#include "internal/InputCheck.h"

namespace {

using algorithm::InputFit;

// Emptiness is decided first, even for an empty region of a non-empty page. The channel count
// against the contract comes next and the depth last, so an input wrong in both counts as
// OtherChannels.
TEST(ToolkitInputCheck, ClassifiesEmptyThenChannelsThenDepth) {
    struct Case {
        std::string name;
        cv::Mat image;
        algorithm::InputContract contract;
        InputFit expected;
    };
    // The page serves only as the parent of the zero-width region below.
    const cv::Mat page(4, 4, CV_8UC1);
    const Case cases[] = {
        {"default image", cv::Mat(), algorithm::kGreyOrBgrPage, InputFit::Empty},
        {"no rows", cv::Mat(0, 5, CV_8UC1), algorithm::kGreyOrBgrPage, InputFit::Empty},
        {"empty region of a page", page(cv::Rect(1, 1, 0, 2)), algorithm::kGreyOrBgrPage, InputFit::Empty},
        {"8-bit grey", cv::Mat(4, 4, CV_8UC1), algorithm::kGreyOrBgrPage, InputFit::Accepted},
        {"8-bit BGR", cv::Mat(4, 4, CV_8UC3), algorithm::kGreyOrBgrPage, InputFit::Accepted},
        {"8-bit BGRA on a page contract", cv::Mat(4, 4, CV_8UC4), algorithm::kGreyOrBgrPage,
         InputFit::OtherChannels},
        {"8-bit BGRA where BGRA is taken", cv::Mat(4, 4, CV_8UC4), algorithm::kGreyBgrOrBgraPage,
         InputFit::Accepted},
        {"two channels", cv::Mat(4, 4, CV_8UC2), algorithm::kGreyBgrOrBgraPage, InputFit::OtherChannels},
        {"16-bit grey", cv::Mat(4, 4, CV_16UC1), algorithm::kGreyOrBgrPage, InputFit::OtherDepth},
        {"float BGR", cv::Mat(4, 4, CV_32FC3), algorithm::kGreyOrBgrPage, InputFit::OtherDepth},
        // The channel count is judged before the depth.
        {"16-bit two channels", cv::Mat(4, 4, CV_16UC2), algorithm::kGreyOrBgrPage, InputFit::OtherChannels},
        {"BGR on a grey contract", cv::Mat(4, 4, CV_8UC3), algorithm::kGreyPage, InputFit::OtherChannels},
        {"many channels", cv::Mat(2, 2, CV_8UC(40)), algorithm::kGreyOrBgrPage, InputFit::OtherChannels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case names its contract, since the same image can be accepted by one contract and
        // refused by another, as the two BGRA cases show.
        EXPECT_EQ(algorithm::CheckInput(c.image, c.contract), c.expected);
    }
}

// An InputContract pairs a set of depth bits with a set of channel bits. A float-grey contract
// accepts CV_32FC1 and sends 8-bit grey to OtherDepth, because the channel count matches but the
// depth does not.
TEST(ToolkitInputCheck, ContractOfOtherDepths) {
    const algorithm::InputContract floatGrey{algorithm::DepthBit(CV_32F), algorithm::ChannelBit(1)};
    EXPECT_EQ(algorithm::CheckInput(cv::Mat(2, 2, CV_32FC1), floatGrey), InputFit::Accepted);
    EXPECT_EQ(algorithm::CheckInput(cv::Mat(2, 2, CV_8UC1), floatGrey), InputFit::OtherDepth);
}

}  // namespace

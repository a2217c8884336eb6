#include "report/ReportController.h"

#include <gtest/gtest.h>

#include <vector>

namespace crashreport {
namespace {

struct Recorder {
    std::vector<std::string> calls;
    ReportController::Actions Actions() {
        ReportController::Actions actions;
        actions.pack = [this](ReportState& state) {
            calls.push_back("pack");
            state.zipPath = "/prog/crash.zip";
        };
        actions.send = [this](const ReportState& state) { calls.push_back("send " + state.zipPath); };
        actions.removeFile = [this](const std::string& path) { calls.push_back("remove " + path); };
        actions.showInFolder = [this](const std::string& path) { calls.push_back("show " + path); };
        return actions;
    }
};

TEST(ReportController, OkWithSendingPacksSendsAndDeletesInThatOrder) {
    ReportState state;
    Recorder recorder;
    ReportController controller(state, recorder.Actions());
    controller.Ok(true);
    EXPECT_TRUE(controller.Accepted());
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"pack", "send /prog/crash.zip", "remove /prog/crash.zip"}));
}

TEST(ReportController, OkWithoutSendingTouchesNothingAndStillRestarts) {
    ReportState state;
    Recorder recorder;
    ReportController controller(state, recorder.Actions());
    controller.Ok(false);
    EXPECT_TRUE(controller.Accepted());
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(state.restartAfterClose);
}

TEST(ReportController, RestartFollowsTheBoxsLastState) {
    ReportState state;
    Recorder recorder;
    ReportController controller(state, recorder.Actions());
    controller.RestartToggled(false);
    EXPECT_FALSE(state.restartAfterClose);
    controller.RestartToggled(true);
    EXPECT_TRUE(state.restartAfterClose);
}

TEST(ReportController, OnlyASelectedItemOpensTheFileManager) {
    ReportState state;
    state.dumpPath = "/tmp/crash.dmp";
    Recorder recorder;
    ReportController controller(state, recorder.Actions());
    controller.ItemActivated(false);
    EXPECT_TRUE(recorder.calls.empty());
    controller.ItemActivated(true);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"show /tmp/crash.dmp"});
    EXPECT_FALSE(controller.Accepted());
}

}  // namespace
}  // namespace crashreport

/*
 * Drives ReportController with recorded actions and checks which actions run, in what order, and
 * what is left in ReportState. Ok(true) packs, then sends and removes the archive that pack
 * reported; Ok(false) runs no action; both accept the dialog. RestartToggled writes the restart
 * flag into the state, and ItemActivated shows the dump only when an item is selected. The tests
 * read back the very ReportState they passed in, so the controller works on that object and not on
 * a copy.
 */
#include "RecordingActions.h"
#include "report/ReportController.h"

#include <gtest/gtest.h>

#include <vector>

namespace crashreport {
namespace {

using Recorder = RecordingActions;

TEST(ReportController, OkWithSendingPacksSendsAndDeletesInThatOrder) {
    ReportState state;
    Recorder recorder;
    ReportController controller(state, recorder.Actions());
    controller.Ok(true);
    EXPECT_TRUE(controller.Accepted());
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"pack", "send /prog/crash.zip", "remove /prog/crash.zip"}));
}

TEST(ReportController, AnArchiveThatCouldNotBeWrittenIsNeitherSentNorDeleted) {
    ReportState state;
    // This path is still in the state after pack, yet neither send nor remove may use it.
    state.zipPath = "/prog/stale.zip";  // from nothing this run wrote
    std::vector<std::string> calls;
    ReportController::Actions actions;
    actions.pack = [&](ReportState&) { calls.push_back("pack"); };  // wrote nothing
    actions.send = [&](const ReportState& s) { calls.push_back("send " + s.zipPath); };
    actions.removeFile = [&](const std::string& path) { calls.push_back("remove " + path); };
    ReportController controller(state, actions);
    controller.Ok(true);
    EXPECT_TRUE(controller.Accepted());
    EXPECT_EQ(calls, std::vector<std::string>{"pack"});
    // Restart after close is set by default and is left set here.
    EXPECT_TRUE(state.restartAfterClose);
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
    // False means no item is selected, so the file manager is not asked to open anything.
    controller.ItemActivated(false);
    EXPECT_TRUE(recorder.calls.empty());
    controller.ItemActivated(true);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"show /tmp/crash.dmp"});
    // Showing a file leaves the dialog open.
    EXPECT_FALSE(controller.Accepted());
}

}  // namespace
}  // namespace crashreport

#pragma once

// Report actions that only note what they were asked to do, for the controller and dialog tests.

#include <string>
#include <vector>

#include "report/ReportController.h"

namespace crashreport {

struct RecordingActions {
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

}  // namespace crashreport

#include "report/ReportController.h"

#include <filesystem>

#include "report/CloudSender.h"
#include "report/ReportArchive.h"

namespace crashreport {

ReportController::ReportController(ReportState& state, Actions actions)
    : state_(state), actions_(std::move(actions)) {}

void ReportController::Ok(bool sendTicked) {
    accepted_ = true;
    if (!sendTicked) return;
    if (actions_.pack) actions_.pack(state_);
    if (actions_.send) actions_.send(state_);
    // The archive goes whatever the upload's outcome: it holds the dump and would only pile up.
    if (actions_.removeFile && !state_.zipPath.empty()) actions_.removeFile(state_.zipPath);
}

void ReportController::RestartToggled(bool ticked) { state_.restartAfterClose = ticked; }

void ReportController::ItemActivated(bool itemSelected) {
    if (itemSelected && actions_.showInFolder) actions_.showInFolder(state_.dumpPath);
}

ReportController::Actions ReportController::ProgramActions(
    const std::string& programFolder, std::function<void(const std::string&)> showInFolder) {
    Actions actions;
    actions.pack = [programFolder](ReportState& state) { PackReportArchive(state, programFolder); };
    actions.send = [programFolder](const ReportState& state) {
        SendReportToCloud(programFolder + kSenderConfigPath, state.softName, state.softVersion,
                          state.zipPath);
    };
    actions.removeFile = [](const std::string& path) {
        std::error_code error;
        std::filesystem::remove(path, error);
    };
    actions.showInFolder = std::move(showInFolder);
    return actions;
}

}  // namespace crashreport

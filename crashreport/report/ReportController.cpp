#include "report/ReportController.h"

#include <filesystem>

#include "report/ArchiveFolders.h"
#include "report/CloudSender.h"
#include "report/ReportArchive.h"

namespace crashreport {

ReportController::ReportController(ReportState& state, Actions actions)
    : state_(state), actions_(std::move(actions)) {}

void ReportController::Ok(bool sendTicked) {
    accepted_ = true;
    if (!sendTicked) return;
    state_.zipPath.clear();
    if (actions_.pack) actions_.pack(state_);
    // No archive could be written: there is nothing to send, and an upload of the missing file
    // would put an empty report on the drive in its place.
    if (state_.zipPath.empty()) return;
    if (actions_.send) actions_.send(state_);
    // The archive goes whatever the upload's outcome: it holds the dump and would only pile up.
    if (actions_.removeFile) actions_.removeFile(state_.zipPath);
}

void ReportController::RestartToggled(bool ticked) { state_.restartAfterClose = ticked; }

void ReportController::ItemActivated(bool itemSelected) {
    if (itemSelected && actions_.showInFolder) actions_.showInFolder(state_.dumpPath);
}

ReportController::Actions ReportController::ProgramActions(
    const std::string& programFolder, std::function<void(const std::string&)> showInFolder) {
    Actions actions;
    actions.pack = [programFolder](ReportState& state) {
        PackReportArchive(state, programFolder, UserCacheFolder());
    };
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

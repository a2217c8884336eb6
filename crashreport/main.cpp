// TzBugReport: started by a host program after it crashed. Shows the report dialog; on OK with
// sending ticked packs the dump and the extra files into a zip archive, uploads it to the cloud
// drive and deletes it; with restart ticked starts the host again.
//
//   TzBugReport /SoftName:"NAME" /SoftPath:"HOST" /CommandLine:"ARGS" /DmpPath:"DUMP"
//               [/ExFilePath:"FILE$FILE..."]
//
// Without /SoftPath: or /DmpPath: it ends at once. The exit status is 1 in every case, as the
// host expects.

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TarnSoftCore.h"
#include "dialog/CTzBugReportDlg.h"
#include "dialog/FileManager.h"
#include "dialog/RestartFailureBox.h"
#include "platform/ProcessStart.h"
#include "platform/ProgramPath.h"
#include "report/ArchiveFolders.h"
#include "report/CoreCollection.h"
#include "report/LeftoverSweep.h"
#include "report/ReportCommandLine.h"
#include "report/ReportSettings.h"
#include "report/ScratchFolder.h"
#include "util/TemporaryFiles.h"

namespace {

constexpr int kExitStatus = 1;

std::string CollectCoreFiles(const crashreport::ReportSettings& settings, const std::string& scratch) {
    if (scratch.empty()) return std::string();
    tarnsoft::CollectionSettings collection;
    collection.logPatterns = settings.logFiles;
    collection.logMaxAgeDays = settings.logMaxAgeDays;
    collection.outputFolder = scratch;
    if (!tarnsoft::LoadTarnSoftCore(collection)) return std::string();
    tarnsoft::ITarnCoreService* service = tarnsoft::GetTarnCoreService();
    if (!service) return std::string();
    return crashreport::JoinFileList(crashreport::CollectCoreInformationFiles(
        *service, std::chrono::seconds(settings.collectTimeoutSeconds)));
}

std::string TemporaryFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::string() : folder.string();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace crashreport;
    // Before any other thread exists, so that every thread leaves the termination signals to
    // the handlers.
    TemporaryFiles::RemoveOnTermination();
    const std::string folder = platform::ProgramDirectory();
    // A run that was killed outright left its partial archive and scratch folder behind.
    SweepLeftovers({folder, UserCacheFolder()}, TemporaryFolder());

    const std::string commandLine = JoinCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const std::string softName = ReadCommandLineValue(commandLine, kSoftNameKey);
    const std::string softPath = ReadCommandLineValue(commandLine, kSoftPathKey);
    const std::string restartLine = ReadCommandLineValue(commandLine, kCommandLineKey);
    const std::string dumpPath = ReadCommandLineValue(commandLine, kDmpPathKey);
    const std::string extraFiles = ReadCommandLineValue(commandLine, kExFilePathKey);
    if (softPath.empty() || dumpPath.empty()) return kExitStatus;

    const ReportSettings settings = LoadReportSettings(folder + kSettingsPath);
    ScratchFolder scratch;
    const std::string coreFiles = CollectCoreFiles(settings, scratch.Path());

    ReportState state;
    state.dumpPath = dumpPath;
    state.extraFilePaths = extraFiles;
    if (!coreFiles.empty()) state.extraFilePaths += "$" + coreFiles;

    QApplication application(argc, argv);
    auto actions = ReportController::ProgramActions(
        folder, [](const std::string& path) { ShowInFileManager(QString::fromStdString(path)); });
    CTzBugReportDlg dialog(state, actions, QString::fromStdString(settings.supportChatUrl));
    state.softName = softName;
    const int result = dialog.exec();

    if (result == QDialog::Accepted && state.restartAfterClose) {
        std::string error;
        if (!platform::StartProgram(softPath, restartLine, error)) {
            RestartFailureBox box;
            box.exec();
        }
    }
    return kExitStatus;
}

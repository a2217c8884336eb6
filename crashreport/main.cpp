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
#include <QMessageBox>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TarnSoftCore.h"
#include "dialog/CTzBugReportDlg.h"
#include "dialog/FileManager.h"
#include "platform/ProcessStart.h"
#include "platform/ProgramPath.h"
#include "report/CoreCollection.h"
#include "report/ReportCommandLine.h"
#include "report/ReportSettings.h"

namespace {

constexpr int kExitStatus = 1;

// A private folder for the collected diagnostics, removed when the tool ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tzbugreport-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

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

}  // namespace

int main(int argc, char** argv) {
    using namespace crashreport;
    const std::string commandLine = JoinCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const std::string softName = ReadCommandLineValue(commandLine, kSoftNameKey);
    const std::string softPath = ReadCommandLineValue(commandLine, kSoftPathKey);
    const std::string restartLine = ReadCommandLineValue(commandLine, kCommandLineKey);
    const std::string dumpPath = ReadCommandLineValue(commandLine, kDmpPathKey);
    const std::string extraFiles = ReadCommandLineValue(commandLine, kExFilePathKey);
    if (softPath.empty() || dumpPath.empty()) return kExitStatus;

    const std::string folder = platform::ProgramDirectory();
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
            QMessageBox::warning(nullptr, QString::fromUtf8("软件启动异常"),
                                 QString::fromUtf8("软件重新启动失败！"), QMessageBox::Ok);
        }
    }
    return kExitStatus;
}

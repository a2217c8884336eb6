/*
 * Connects the upload logic to the cloud client. CloudDrive implements UploadDrive's lookup,
 * folder creation and upload on the client's file service, converting UTF-8 strings to wide
 * strings. SendReportToCloud reads the servers and account from the XML configuration, logs in,
 * connects, and initialises the account service, then the file service. It then lets
 * EnsureUploadFolder and UploadReport work through the drive. A failed step returns false, and
 * every exception is caught, so none leaves the function.
 */
#include "report/CloudSender.h"

#include <VornelYunInterface.h>

#include <memory>

#include "platform/SystemNames.h"
#include "platform/TextCodec.h"
#include "report/UploadDrive.h"
#include "util/XmlConfig.h"
#include "util/ZipArchiveWriter.h"

namespace crashreport {

const char* const kSenderConfigPath = "PluginsConfig/TzBugReport/SendYUNPAN.xml";

namespace {

constexpr const char* kAccountServicePath = "openapi/account/userService";
constexpr const char* kStorageServicePath = "openapi/storage/storageService";
// Upload result for an archive that is not there to be read; not one of the drive's answers.
constexpr int kUnreadableArchive = -1;

std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }
std::string Narrow(const std::wstring& text) { return platform::WideToUtf8(text); }

// The drive operations of the sender on the cloud client's file service.
class CloudDrive final : public UploadDrive {
public:
    explicit CloudDrive(VornelYunFileService& files) : files_(files) {}

    int Lookup(const std::string& path, std::string& id) override {
        FileNodeInfo node;
        // id is written only on success; on any other result it keeps its old value and the caller
        // gets the client's code.
        const int result = files_.GetFileInfoByPath(Wide(path), node);
        if (result == 0) id = Narrow(node.id);
        return result;
    }

    int MakeDir(const std::string& parentId, const std::string& name) override {
        return files_.MakeDir(Wide(parentId), Wide(name), 0, false);
    }

    int Upload(const std::string& localPath, const std::string& parentId, const std::string& name) override {
        // The client sends an empty body for a file it cannot open, which would take the
        // report's name on the drive with nothing in it.
        if (!ZipArchiveWriter::IsReadableFile(localPath)) return kUnreadableArchive;
        // The file is opened for binary reading, and its whole size, from offset 0, goes in one
        // transfer under the given name into parentId.
        IFileStream stream(Wide(localPath), L"rb");
        UploadYunFileTransfer transfer(files_);
        transfer.Init(&stream, 0, stream.Size(), Wide(parentId), Wide(name), 0);
        return transfer.Transfer();
    }

private:
    VornelYunFileService& files_;
};

}  // namespace

// A user u on host h gives "u@h"; an unknown part leaves its side of the @ empty.
std::string SessionComputerName() { return platform::UserName() + "@" + platform::ComputerName(); }

bool SendReportToCloud(const std::string& configPath, const std::string& softName,
                       const std::string& softVersion, const std::string& zipPath) {
    try {
        XmlConfig config;
        // A missing or unreadable configuration ends the attempt before any network call.
        if (!config.Load(configPath)) return false;
        const std::string accountServer = config.Value("ACCOUNT", "VORNELYUN_ACCOUNT");
        const std::string storageServer = config.Value("YUNPAN", "VORNELYUN_YUNPAN");
        const std::string user = config.Value("USER_NAME", "USER_NAME");
        const std::string password = config.Value("PASSWORD", "PASSWORD");

        VornelYunOS session(Wide(accountServer));
        // Login sends the user name, the password and the session computer name to the account
        // server; any non-zero result ends the attempt.
        if (session.Login(Wide(user), Wide(password), Wide(SessionComputerName())) != 0) return false;
        if (!session.ConnectToServer()) return false;
        VornelYunUserAccountService account(Wide(storageServer), Wide(kAccountServicePath));
        if (!session.InitYunService(account)) return false;
        VornelYunFileService files(Wide(storageServer), L"/", Wide(kStorageServicePath));
        // The file service is rooted at "/" on the storage server and must be initialised through
        // the logged-in session before CloudDrive uses it.
        if (!session.InitYunService(files)) return false;

        CloudDrive drive(files);
        EnsureUploadFolder(drive, softName, softVersion);
        return UploadReport(drive, softName, softVersion, zipPath);
    } catch (...) {
        return false;
    }
}

}  // namespace crashreport

// Uses the installed client through its umbrella header, without any server: every failure must
// come back as an integer result.

#include <VornelYunInterface.h>

#include <cstdlib>

int main() {
    // Nothing listens on port 9 of the loopback interface; no key is configured.
    setenv("VORNELYUN_SETTINGS", "/nonexistent/VornelYunInterface.conf", 1);
    unsetenv("VORNELYUN_ACCOUNT_RSA_MODULUS");
    unsetenv("VORNELYUN_ACCOUNT_RSA_EXPONENT");

    VornelYunOS os(L"http://127.0.0.1:9");
    if (os.Login(L"user", L"password", L"pc") != 1) return 1;  // no key: refused before any exchange
    os.SetAccessToken(L"token", L"pc");
    if (os.ConnectToServer()) return 2;  // unreachable: not a success
    if (os.GetHttpCode() != 0) return 3;

    VornelYunUserAccountService account(L"http://127.0.0.1:9");
    if (!os.InitYunService(account)) return 4;
    YunAccountInfo info;
    if (account.GetAccountInfo(info) != 1) return 5;
    if (!account.RequestSucceed() || account.GetLastResponseCode() != 200) return 6;

    YunResultMsg message;
    if (message.DeSerilize(L"{\"result\": true, \"httpStatus\": 200, \"context\": \"ok\"}") != 0) return 7;
    if (message.result != 1 || message.httpStatus != 200 || message.context != L"ok") return 8;

    VornelYunFileService files(L"http://127.0.0.1:9", L"docs/");
    os.InitYunService(files);
    FileNodeInfo node;
    if (files.GetFileInfoByPath(L"relative", node) != 705) return 9;
    if (files.GetFileInfo(L"-1", node) != 1 || files.GetLastResponseCode() != 706) return 10;
    TreeInfo* tree = nullptr;
    if (files.GetFileInfoTree(L"-1", &tree, false) != 1 || tree != nullptr) return 11;
    ReleaseTreeInfo(tree);

    MemoryStream memory;
    memory.write("abc", 3);
    UploadYunFileTransfer upload(files);
    upload.Init(&memory, L"-1", L"a.txt", 0, false);
    if (upload.Transfer() != 706 || upload.GetLastResponseCode() != 706) return 12;  // capacity check failed
    DownloadYunFileTransfer download(files);
    download.Init(&memory, L"http://127.0.0.1:9/x", 5);
    if (download.Transfer() != 1) return 13;
    if (CVornelYunFileTransfer::EscapeStr(L"a b") != L"a%20b") return 14;

    EnableVornelYunNetworkProxy(L"", L"");
    DisableVornelYunNetworkProxy();
    SetNetBreakHandlerFun_yun(nullptr, nullptr);
    return 0;
}

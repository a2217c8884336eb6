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

    EnableVornelYunNetworkProxy(L"", L"");
    DisableVornelYunNetworkProxy();
    SetNetBreakHandlerFun_yun(nullptr, nullptr);
    return 0;
}

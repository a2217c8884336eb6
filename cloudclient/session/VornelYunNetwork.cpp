/*
 * Exported entry points that hand process-wide proxy and network-break settings to the single
 * CYunNetworkState instance. A last helper lets callers with their own curlpp requests attach body
 * and header streams. Each one only forwards its arguments and, where it returns an int, always
 * returns 0.
 */
#include "session/VornelYunNetwork.h"

#include "internal/CYunNetworkState.h"
#include "internal/CYunRequest.h"

using vornelyun::CYunNetworkState;

int EnableVornelYunNetworkProxy(const std::wstring& proxyAddress, const std::wstring& proxyCredentials) {
    CYunNetworkState::Instance().EnableProxy(proxyAddress, proxyCredentials);
    return 0;
}

int DisableVornelYunNetworkProxy() {
    CYunNetworkState::Instance().DisableProxy();
    return 0;
}

void SetNetBreakHandlerFun_yun(VornelYunNetHandler onBreak, VornelYunNetHandler onRestore) {
    CYunNetworkState::Instance().SetHandlers(onBreak, onRestore);
}

int RedirectBodyHeader(curlpp::Easy& request, std::ostream* bodySink, std::ostream* headerSink) {
    vornelyun::CYunRequest::RedirectSinks(request, bodySink, headerSink);
    return 0;
}

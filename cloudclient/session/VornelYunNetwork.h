#pragma once
#include <iosfwd>
#include <string>

#include "session/VornelYunExport.h"

namespace curlpp {
class Easy;
}

// Process-wide switches of the cloud client. They hold for every exchange that starts after
// the call, in every login context, service and transfer of the process. They are not
// synchronised: set them while no request is running.

// A network-break or network-restore handler: no arguments, no result. It runs synchronously
// on the thread that made the request, inside the operation.
using VornelYunNetHandler = void (*)();

// Sends every later exchange through the HTTP proxy `proxyAddress` (host[:port], as given)
// with `proxyCredentials` ("user:password", as given). Both are handed to the HTTP client
// even when empty; an empty address means "no proxy" to libcurl. Returns 0.
VORNELYUN_API int EnableVornelYunNetworkProxy(const std::wstring& proxyAddress,
                                              const std::wstring& proxyCredentials);

// Stops using the proxy and forgets its address and credentials. Returns 0.
VORNELYUN_API int DisableVornelYunNetworkProxy();

// Stores the handlers of the network-break detector; either may be null (not called).
//
// Notes:
//  1. Connection-level failures are libcurl results 5 (proxy not resolved), 6 (host not
//     resolved) and 7 (could not connect).
//  2. The first such failure arms the detector and keeps its time. The next one disarms it;
//     when it came less than 20 seconds after the arming failure (and the network is not
//     already marked broken), the network is marked broken and `onBreak` is called.
//  3. Any exchange that ends otherwise (success, timeout, HTTP error status, any other libcurl
//     error) while the network is marked broken clears the mark and calls `onRestore`. It does
//     not disarm the detector.
VORNELYUN_API void SetNetBreakHandlerFun_yun(VornelYunNetHandler onBreak, VornelYunNetHandler onRestore);

// For callers that drive curlpp requests themselves (no operation of this library calls it):
// attaches `bodySink` and `headerSink` as the response-body and response-header sinks of
// `request`, each replacing the sink attached before. A null sink restores the handle's own
// default, as on a freshly made handle (libcurl writes a body to standard output and passes
// header lines nowhere). The streams must outlive the request's perform. Returns 0.
VORNELYUN_API int RedirectBodyHeader(curlpp::Easy& request, std::ostream* bodySink, std::ostream* headerSink);

#pragma once

// VornelYunInterface: client of the cloud drive's REST service.
//
// A caller creates a login context (VornelYunOS) for a server, logs in and checks the token,
// binds services to the context (VornelYunOS::InitYunService) and calls their operations.
// Every operation runs its HTTP exchanges synchronously on the calling thread, catches
// transport errors itself and reports an integer result:
//   0            success
//   1            transport failure (no connection, timeout, any HTTP-client error, or a
//                header value holding a line break, refused before any exchange)
//   HTTP status  the server answered with another status than 200
//   700          the answer body is not the expected JSON
//   703          status 200 without a body
//   704          a file rename would change the file's extension (no exchange)
//   705          a path that does not begin with "/" (no exchange)
//   706          last response code after a transport failure (the operation returns 1)
//   707          a transfer stopped by its progress updater
//   902          the server refused a capacity check
// Each service keeps its last response code and message ("httpCode: %d info: %s").
// Texts at the interface are wide strings (std::wstring); no exception crosses the interface.
//
// Server addresses, the account server's RSA public key, a CA bundle and the time limits are
// settings: "VornelYunInterface.conf" beside the program (or the file named by
// VORNELYUN_SETTINGS), each key overridable by an environment variable.

#include "account/VornelYunUserAccountService.h"
#include "account/YunAccountInfo.h"
#include "file/FileNodeInfo.h"
#include "file/IVornelYunFileService.h"
#include "file/TreeInfo.h"
#include "file/VornelYunFileService.h"
#include "service/CVornelYunService.h"
#include "service/IVornelYunService.h"
#include "service/YunResultMsg.h"
#include "session/VornelYunExport.h"
#include "session/VornelYunNetwork.h"
#include "session/VornelYunOS.h"
#include "transfer/CVornelYunFileTransfer.h"
#include "transfer/DownloadYunFileTransfer.h"
#include "transfer/IDownloadYunFileTransfer.h"
#include "transfer/IFileStream.h"
#include "transfer/ITransferProgress.h"
#include "transfer/IUploadYunFileTransfer.h"
#include "transfer/IVornelYunFileTransfer.h"
#include "transfer/MemoryStream.h"
#include "transfer/OFileStream.h"
#include "transfer/UploadYunFileTransfer.h"
#include "transfer/YunStream.h"

# Exported-symbol check of the cloud client: the public classes and free functions are there;
# the request layer, settings, JSON reading, encryption and platform helpers are not.
set(REQUIRED_SYMBOLS
    "VornelYunOS::Login"
    "VornelYunOS::ConnectToServer"
    "VornelYunOS::SetAccessToken"
    "VornelYunOS::InitYunService"
    "VornelYunOS::GetComputerName_yun[abi:cxx11]"
    "EnableVornelYunNetworkProxy"
    "DisableVornelYunNetworkProxy"
    "SetNetBreakHandlerFun_yun"
    "RedirectBodyHeader"
    "CVornelYunService::SetErrorMsgString"
    "CVornelYunService::SetReponseRetCode"
    "CVornelYunService::SetResponseCode"
    "YunResultMsg::DeSerilize"
    "VornelYunUserAccountService::GetAccountInfo"
    "YunAccountInfo::YunAccountInfo"
    "VornelYunFileService::GetFileInfoTree"
    "VornelYunFileService::EnsureYunDirExist"
    "ReleaseTreeInfo"
    "FileNodeInfo::FileNodeInfo"
    "UploadYunFileTransfer::Transfer"
    "DownloadYunFileTransfer::Transfer"
    "CVornelYunFileTransfer::progress_fun"
    "CVornelYunFileTransfer::EscapeUrl"
    "MemoryStream::string"
    "IFileStream::Size"
    "OFileStream::GetOTrait")
set(FORBIDDEN_SYMBOLS
    "vornelyun::"
    "platform::"
    "(anonymous namespace)"
    " Crypter::")
include(${CMAKE_CURRENT_LIST_DIR}/../../support/cmake/ExportedSymbolsCheck.cmake)

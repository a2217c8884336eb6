#pragma once
#include <cstdint>
#include <string>

#include "transfer/ITransferProgress.h"
#include "transfer/IVornelYunFileTransfer.h"

class VornelYunFileService;

// What both transfers share: the file service they are built on, the progress updater, the
// progress callback and the escaping of names and addresses.
//
// Notes:
//  1. A transfer takes the service's server, storage path, token and computer name and records
//     its outcome (last response code and message) on the service.
//  2. The file service, the caller's streams and the progress updater must outlive the
//     transfer; none of them is owned.
class VORNELYUN_API CVornelYunFileTransfer : public IVornelYunFileTransfer {
public:
    // What progress_fun receives as its data: the updater, the direction, and the current
    // speed (bytes per second) read from the request handle.
    struct ProgressCall {
        ITransferProgress* updater = nullptr;
        bool upload = false;
        double speed = 0;
    };

    explicit CVornelYunFileTransfer(VornelYunFileService& service);
    ~CVornelYunFileTransfer() override;
    CVornelYunFileTransfer(const CVornelYunFileTransfer&) = delete;
    CVornelYunFileTransfer& operator=(const CVornelYunFileTransfer&) = delete;

    void SetProgressFun(VornelYunProgressFun progressFun) override;
    // Receives progress during Transfer (may be null: none).
    virtual void SetProgressUpdater(ITransferProgress* updater);

    // The file service's last response code and message.
    std::int32_t GetLastResponseCode() const;
    std::wstring GetLastErrorMsg() const;

    // The progress callback of the HTTP client. `data` is a ProgressCall. Percent = done / total
    // * 100 truncated (uploaded of the upload total for uploads, downloaded of the download
    // total for downloads), 0 while the total is 0. Returns the updater's answer (0: go on).
    static int progress_fun(void* data, double downloadTotal, double downloaded, double uploadTotal,
                            double uploaded);

    // The UTF-8 bytes of `text` with ASCII letters and digits kept and every other byte as "%XX"
    // (upper-case hexadecimal): "a/b c.txt" -> "a%2Fb%20c%2Etxt".
    static std::wstring EscapeStr(const std::wstring& text);
    // `address` with only the part after its last "/" escaped like EscapeStr:
    // "dir/sub/a b.txt" -> "dir/sub/a%20b%2Etxt".
    static std::wstring EscapeUrl(const std::wstring& address);
    // Every "%XX" (hexadecimal) replaced by its byte, the bytes read as UTF-8: "a%2Fb" -> "a/b".
    static std::wstring UnEscapeUrl(const std::wstring& text);

protected:
    VornelYunProgressFun progressFun;
    VornelYunFileService* service;
    ITransferProgress* progressUpdater;
};

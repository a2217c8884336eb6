/*
 * Declares the download interface. A caller picks one Init overload, for a file path or a caller's
 * stream, with or without from and to. The caller then calls Transfer and reads
 * GetLastResponseCode for the outcome.
 */
#pragma once
#include <cstdint>
#include <string>

#include "session/VornelYunExport.h"

// Only declared here; Init takes it by pointer, so the full type is not needed.
class OutputYunStream;

// A download of an item's address into a file or stream.
class VORNELYUN_API IDownloadYunFileTransfer {
public:
    virtual void Init(const std::wstring& filePath, const std::wstring& address, std::int32_t from,
                      std::int32_t to, std::int32_t timeLimit) = 0;
    virtual void Init(const std::wstring& filePath, const std::wstring& address, std::int32_t timeLimit) = 0;
    virtual void Init(OutputYunStream* stream, const std::wstring& address, std::int32_t timeLimit) = 0;
    virtual void Init(OutputYunStream* stream, const std::wstring& address, std::int32_t from,
                      std::int32_t to, std::int32_t timeLimit) = 0;
    virtual int Transfer() = 0;
    virtual std::int32_t GetLastResponseCode() const = 0;
    virtual ~IDownloadYunFileTransfer();
};

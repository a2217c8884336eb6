/*
 * Builds, copies and destroys the account record. The default record has empty texts and zero
 * capacities. Copying is member-wise, so the four texts and two capacities always travel together.
 */
#include "account/YunAccountInfo.h"

// The texts start empty through their own default constructors.
YunAccountInfo::YunAccountInfo() : totalCap(0), usedCap(0) {}

YunAccountInfo::YunAccountInfo(const std::wstring& accountId, const std::wstring& realname,
                               const std::wstring& username, const std::wstring& password,
                               std::uint64_t totalCap, std::uint64_t usedCap)
    : accountId(accountId),
      realname(realname),
      username(username),
      password(password),
      totalCap(totalCap),
      usedCap(usedCap) {}

YunAccountInfo::YunAccountInfo(const YunAccountInfo& other) = default;

YunAccountInfo& YunAccountInfo::operator=(const YunAccountInfo& other) = default;

YunAccountInfo::~YunAccountInfo() = default;

#pragma once

#include <string>

namespace yundrive::test {

/// The MD5 of `bytes` as 32 lower-case hex digits, as the drive reports it.
std::string Md5Hex(const std::string& bytes);

}  // namespace yundrive::test

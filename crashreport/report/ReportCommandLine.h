#pragma once

// The crash-report tool's command line. The host names its values as key"value" pairs:
//   /SoftName:"Archive Studio" /SoftPath:"/opt/as/bin/as" /CommandLine:"--open 'a b.tif'"
//   /DmpPath:"/tmp/as-1234.dmp" /ExFilePath:"/tmp/a.log$/tmp/b.log"

#include <string>
#include <vector>

namespace crashreport {

extern const char* const kSoftNameKey;     // "/SoftName:"
extern const char* const kSoftPathKey;     // "/SoftPath:"
extern const char* const kCommandLineKey;  // "/CommandLine:"
extern const char* const kDmpPathKey;      // "/DmpPath:"
extern const char* const kExFilePathKey;   // "/ExFilePath:"

// The value of key: the text between the first double quote at or after the key and the next
// double quote. Empty when the key is missing (case-sensitive) or either quote is.
std::string ReadCommandLineValue(const std::string& commandLine, const std::string& key);

// Linux hands a program its arguments one by one, and a shell has already taken the quotes
// off: /DmpPath:"/tmp/x y.dmp" arrives as the word /DmpPath:/tmp/x y.dmp. The raw command line is
// rebuilt by joining the words with single spaces, writing a word that starts with one of the
// five keys and has no quote of its own back as key"value", so a value keeps its spaces. Words
// that already carry their quotes (a host that starts the tool without a shell) stay as they
// are.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

}  // namespace crashreport

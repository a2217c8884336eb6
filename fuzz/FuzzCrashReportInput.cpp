// The crash-report tool's outside inputs: the words of its command line (joined and read back
// for each key) and its XML configuration file.
//
// Input layout: byte 0 chooses the reader (even: command line, odd: XML file); for the command
// line the rest is split into words at NUL bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "report/ReportCommandLine.h"
#include "util/XmlConfig.h"

namespace {

void ReadCommandLine(const char* text, std::size_t size) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(text[i]);
        }
    }
    words.push_back(word);
    const std::string joined = crashreport::JoinCommandLine(words);
    for (const char* key :
         {crashreport::kSoftNameKey, crashreport::kSoftPathKey, crashreport::kCommandLineKey,
          crashreport::kDmpPathKey, crashreport::kExFilePathKey})
        crashreport::ReadCommandLineValue(joined, key);
    // A host that starts the tool without a shell hands the raw text itself.
    crashreport::ReadCommandLineValue(std::string(text, size), crashreport::kDmpPathKey);
}

void ReadXml(const char* text, std::size_t size) {
    // The reader takes a file name: the input goes to one scratch file per process.
    static const std::string path = "/tmp/fuzz-crashreport-" + std::to_string(getpid()) + ".xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(text, 1, size, file);
    std::fclose(file);
    crashreport::XmlConfig config;
    if (config.Load(path)) {
        config.Value("ACCOUNT", "VORNELYUN_ACCOUNT");
        config.Value("PASSWORD", "PASSWORD");
        config.Value("", "");
    }
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 0)
        ReadCommandLine(text, size - 1);
    else
        ReadXml(text, size - 1);
    return 0;
}

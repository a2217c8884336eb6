// Feeds an answer body to every JSON reader of the cloud client: the result envelope, the
// storage service's item, child list and tree readers, and the account record's members.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "file/FileNodeInfo.h"
#include "file/TreeInfo.h"
#include "internal/CYunFileNodeReader.h"
#include "internal/CYunJson.h"
#include "platform/TextCodec.h"
#include "service/YunResultMsg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bodies reach the readers as the request layer decodes them.
    const std::wstring body = platform::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));

    YunResultMsg envelope;
    envelope.DeSerilize(body);
    YunResultMsg constructed(body);

    Json::Value root;
    if (!vornelyun::CYunJson::Parse(body, root)) return 0;

    if (root.isObject()) {
        FileNodeInfo node;
        vornelyun::CYunFileNodeReader::Fill(root, node);

        std::vector<FileNodeInfo> children;
        vornelyun::CYunFileNodeReader::AppendChildren(root, children);

        ReleaseTreeInfo(vornelyun::CYunFileNodeReader::BuildTree(root));

        std::wstring text;
        std::int32_t number = 0;
        for (const char* key : {"password", "username", "realname", "accountId", "totalCap", "usedCap"})
            vornelyun::CYunJson::ReadText(root, key, text);
        vornelyun::CYunJson::ReadInt32(root, "httpStatus", number);
        vornelyun::CYunJson::ReadBooleanFlag(root, "result");
    }
    return 0;
}

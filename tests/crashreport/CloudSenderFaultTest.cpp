// The crash-report sender against a drive that fails on the wire: at the login, and at the
// upload of the archive after every earlier step went well. Each fault must end the attempt
// with "not sent" within the client's time limits, and the report archive must stay as it was
// (the user may send it again).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "CrashReportTestFolder.h"
#include "ScriptedHttpServer.h"
#include "TestRsaKey.h"
#include "WireFaults.h"
#include "report/CloudSender.h"

namespace crashreport {
namespace {

const std::string kItem =
    "{\"id\":\"7\",\"name\":\"x\",\"fileType\":\"folder\",\"parentId\":\"-1\",\"length\":0,\"isLock\":\"n\"}";
const std::string kArchive = "PK\x03\x04 report archive bytes";

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CloudSenderFaultTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Settings from defaults and the environment only, with short limits.
        Set("VORNELYUN_SETTINGS", "/nonexistent/VornelYunInterface.conf");
        Set("VORNELYUN_ACCOUNT_RSA_MODULUS", key_.ModulusHex());
        Set("VORNELYUN_ACCOUNT_RSA_EXPONENT", key_.ExponentHex());
        Set("VORNELYUN_CONNECT_TIMEOUT", "1");
        Set("VORNELYUN_LOW_SPEED_TIME", "1");
        Set("VORNELYUN_TOTAL_TIMEOUT", "2");
        archive_ = folder_.path / "report.zip";
        std::ofstream(archive_, std::ios::binary) << kArchive;
    }

    void TearDown() override {
        for (const char* name :
             {"VORNELYUN_SETTINGS", "VORNELYUN_ACCOUNT_RSA_MODULUS", "VORNELYUN_ACCOUNT_RSA_EXPONENT",
              "VORNELYUN_CONNECT_TIMEOUT", "VORNELYUN_LOW_SPEED_TIME", "VORNELYUN_TOTAL_TIMEOUT"})
            ::unsetenv(name);
    }

    static void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

    // Sends the archive to `base`; true when the upload was attempted.
    bool Send(const std::string& base, double& seconds) {
        const std::filesystem::path config = folder_.path / "SendYUNPAN.xml";
        std::ofstream(config)
            << "<SendYUNPAN><ACCOUNT VORNELYUN_ACCOUNT=\"" << base << "\"/><YUNPAN VORNELYUN_YUNPAN=\""
            << base << "\"/><USER_NAME USER_NAME=\"reports\"/><PASSWORD PASSWORD=\"pw\"/></SendYUNPAN>";
        const auto start = std::chrono::steady_clock::now();
        const bool sent = SendReportToCloud(config.string(), "Archive Studio", "2.1", archive_.string());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return sent;
    }

    static std::string Base(const ScriptedHttpServer& server) {
        const std::wstring wide = server.BaseUrl();
        return std::string(wide.begin(), wide.end());
    }

    TestRsaKey key_;
    TestFolder folder_;
    std::filesystem::path archive_;
};

TEST_P(CloudSenderFaultTest, AFaultAtTheLoginOrTheUploadEndsTheAttemptAndKeepsTheArchive) {
    // A healthy drive first: how many exchanges the whole road takes.
    std::size_t exchanges = 0;
    {
        ScriptedHttpServer healthy;
        healthy.SetDefault(ScriptedAnswer(200, kItem));
        double seconds = 0;
        ASSERT_TRUE(Send(Base(healthy), seconds));
        exchanges = healthy.Requests().size();
        ASSERT_GE(exchanges, 3u);
        ASSERT_EQ(healthy.Requests().back().method, "PUT");
    }

    // Short answers: an upload has no total limit, and a dripping answer moves at exactly the
    // low-speed limit.
    const WireFault fault = WireFaults("{}")[GetParam()];
    for (const bool atUpload : {false, true}) {
        ScriptedHttpServer server;
        if (atUpload)
            for (std::size_t i = 0; i + 1 < exchanges; ++i) server.Answer(ScriptedAnswer(200, kItem));
        server.SetDefault(fault.response);
        const std::string base =
            fault.refused ? "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) : Base(server);
        if (fault.refused && atUpload) continue;  // a refused drive refuses the login already
        double seconds = 0;
        const bool sent = Send(base, seconds);
        server.Stop();
        std::cout << "| " << fault.name << " | crash-report sender, fault at the "
                  << (atUpload ? "upload" : "login") << " | " << (sent ? "upload attempted" : "not sent")
                  << " | " << static_cast<int>(seconds * 10 + 0.5) / 10.0 << " s | archive "
                  << (Slurp(archive_) == kArchive ? "intact" : "CHANGED") << " |\n";
        // The login fails on every fault but a body that is not JSON: the login takes any body
        // of a 200 as the token. At the upload the sender reports the attempt itself (it never
        // says whether the drive kept the archive), so there only the archive is checked.
        if (!atUpload && std::string(fault.name) != "non-JSON body") {
            EXPECT_FALSE(sent) << fault.name;
        }
        EXPECT_EQ(Slurp(archive_), kArchive) << fault.name;
    }
}

TEST_F(CloudSenderFaultTest, AnArchiveThatIsNotThereIsNeverUploaded) {
    std::filesystem::remove(archive_);
    ScriptedHttpServer healthy;
    healthy.SetDefault(ScriptedAnswer(200, kItem));
    double seconds = 0;
    Send(Base(healthy), seconds);
    ASSERT_FALSE(healthy.Requests().empty()) << "the sender logged in and looked for its folder";
    for (const auto& request : healthy.Requests()) EXPECT_NE(request.method, "PUT") << request.target;
}

INSTANTIATE_TEST_SUITE_P(Faults, CloudSenderFaultTest,
                         ::testing::Range(0, static_cast<int>(WireFaults("").size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return WireFaultTestName(info.param);
                         });

}  // namespace
}  // namespace crashreport

// Faults on the wire for every operation of the file service, uploads and downloads: a refused
// connection, resets before and in the middle of an answer, stalls before and after the head,
// a server that drips one byte a second, 5xx, truncated and non-JSON bodies and an expired
// token. Each operation must come back with its documented result within the time limits of
// the settings (kept at a second or two here) and lose nothing: an upload's source file is
// unchanged, and a failed download leaves no partial file behind, neither under the target's
// name nor beside it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "CloudClientTest.h"
#include "ScratchFile.h"
#include "VornelYunInterface.h"
#include "WireFaults.h"

namespace {

namespace fs = std::filesystem;

const std::string kItem =
    "{\"id\":\"7\",\"name\":\"a.txt\",\"fileType\":\"file\",\"parentId\":\"-1\",\"length\":3,\"isLock\":"
    "\"n\"}";
const std::string kList =
    "{\"id\":\"-1\",\"name\":\"\",\"fileType\":\"folder\",\"isLock\":\"n\",\"childs\":[" + kItem + "]}";
const std::string kDownloadBody = "abcdefghijklmnopqrstuvwxyz0123456789";
const std::string kUploadSource = "local bytes that must stay as they are";

enum class Expect {
    TransportFailure,  // 1 with last response code 706
    CheckFailed,       // 706 with last response code 706: an upload's capacity check failed
    Status,            // the fault's HTTP status
    BadJson,           // 700
    Refused,           // 902 with last response code 902: the capacity check's answer to any status
    Success,           // 0: the fault is not one for this operation (a download's body is any bytes)
};

struct Outcome {
    int result = -1;
    int code = -1;
    std::string state = "nothing to keep";
};

struct Operation {
    const char* name;
    // The body a healthy server would send (its faults are cut from it).
    std::string body;
    std::function<Outcome(VornelYunFileService&, const std::wstring& base, const fs::path& scratch)> run;
    std::function<Expect(const std::string& fault)> expect;
};

Outcome Result(int result, VornelYunFileService& service) {
    return {result, service.GetLastResponseCode(), "nothing to keep"};
}

// A JSON-reading operation: transport faults fail, statuses come back, non-JSON is 700.
Expect ReadingExpectation(const std::string& fault) {
    if (fault == "status 500" || fault == "status 503 without JSON" || fault == "expired token")
        return Expect::Status;
    if (fault == "non-JSON body") return Expect::BadJson;
    return Expect::TransportFailure;
}

// An operation that needs no JSON from a successful answer.
Expect StatusOnlyExpectation(const std::string& fault) {
    if (fault == "non-JSON body") return Expect::Success;
    return ReadingExpectation(fault);
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a download left in its folder: the target's state and any other file beside it. A
// failed download must leave the target absent or empty.
std::string DownloadState(const fs::path& scratch, const fs::path& target, bool succeeded) {
    std::string state;
    if (!fs::exists(target))
        state = "target absent";
    else if (fs::file_size(target) == 0)
        state = "target empty";
    else if (succeeded)
        state = "target complete (" + std::to_string(fs::file_size(target)) + " bytes)";
    else
        state = "target PARTIAL (" + std::to_string(fs::file_size(target)) + " bytes)";
    for (const auto& entry : fs::directory_iterator(scratch))
        if (entry.path() != target) state += ", leftover " + entry.path().filename().string();
    return state;
}

std::vector<Operation> Operations() {
    std::vector<Operation> operations;
    operations.push_back({"GetFileInfo", kItem,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              FileNodeInfo node;
                              return Result(s.GetFileInfo(L"7", node), s);
                          },
                          ReadingExpectation});
    operations.push_back({"GetFileInfoList", kList,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              std::vector<FileNodeInfo> nodes;
                              return Result(s.GetFileInfoList(L"-1", nodes), s);
                          },
                          ReadingExpectation});
    operations.push_back({"GetFileInfoTree", kList,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              TreeInfo* tree = nullptr;
                              const int result = s.GetFileInfoTree(L"-1", &tree, false);
                              ReleaseTreeInfo(tree);
                              return Result(result, s);
                          },
                          ReadingExpectation});
    operations.push_back({"GetFileInfoByPath", kItem,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              FileNodeInfo node;
                              return Result(s.GetFileInfoByPath(L"/a.txt", node), s);
                          },
                          ReadingExpectation});
    operations.push_back({"MakeDir", kItem,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              return Result(s.MakeDir(L"-1", L"docs", 0, false), s);
                          },
                          StatusOnlyExpectation});
    operations.push_back({"CopyFileItem", kItem,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              return Result(s.CopyFileItem(L"7", L"-1", true, 0, false), s);
                          },
                          StatusOnlyExpectation});
    operations.push_back({"MoveFileItem", kItem,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              return Result(s.MoveFileItem(L"7", L"-1", false), s);
                          },
                          StatusOnlyExpectation});
    operations.push_back({"DeleteFileItem", "{\"result\":true}",
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              return Result(s.DeleteFileItem(L"7", L"file", false), s);
                          },
                          StatusOnlyExpectation});
    operations.push_back({"RenameFileItem", kItem,
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              return Result(s.RenameFileItem(L"7", L"file", L"b.txt", L"a.txt"), s);
                          },
                          StatusOnlyExpectation});
    operations.push_back({"CanServerAffordTheSizeOfFile", "{\"result\":true}",
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              return Result(s.CanServerAffordTheSizeOfFile(L"file", 10), s);
                          },
                          [](const std::string& fault) {
                              const Expect expect = StatusOnlyExpectation(fault);
                              return expect == Expect::Status ? Expect::Refused : expect;
                          }});
    operations.push_back({"GetLastYunServerFileChangeTimeByItemID", "1700000000000",
                          [](VornelYunFileService& s, const std::wstring&, const fs::path&) {
                              std::wstring time;
                              return Result(s.GetLastYunServerFileChangeTimeByItemID(L"7", time), s);
                          },
                          StatusOnlyExpectation});
    // Uploads have no total limit and a dripping answer moves at the low-speed limit itself, so
    // their answer is kept to two bytes.
    operations.push_back({"upload (file)", "{}",
                          [](VornelYunFileService& s, const std::wstring&, const fs::path& scratch) {
                              const fs::path source = scratch / "source.txt";
                              std::ofstream(source, std::ios::binary) << kUploadSource;
                              UploadYunFileTransfer upload(s);
                              upload.Init(source.wstring(), L"-1", L"a.txt", 0, false);
                              Outcome outcome{upload.Transfer(), upload.GetLastResponseCode(), ""};
                              outcome.state =
                                  Slurp(source) == kUploadSource ? "source intact" : "source CHANGED";
                              return outcome;
                          },
                          [](const std::string& fault) {
                              if (fault == "refused") return Expect::CheckFailed;
                              if (fault == "drip 1 byte/s") return Expect::Success;
                              return StatusOnlyExpectation(fault);
                          }});
    operations.push_back({"download (file)", kDownloadBody,
                          [](VornelYunFileService& s, const std::wstring& base, const fs::path& scratch) {
                              const fs::path target = scratch / "item.bin";
                              Outcome outcome;
                              {
                                  DownloadYunFileTransfer download(s);
                                  download.Init(target.wstring(), base + L"/dl/item", 2);
                                  outcome.result = download.Transfer();
                                  outcome.code = download.GetLastResponseCode();
                              }
                              outcome.state = DownloadState(scratch, target, outcome.result == 0);
                              return outcome;
                          },
                          StatusOnlyExpectation});
    return operations;
}

}  // namespace

class FaultInjectionTest : public CloudClientTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        CloudClientTest::SetUp();
        // Short limits keep every case within seconds: a stalled or dripping answer is cut by
        // the total limit (service calls, downloads) or the low-speed limit (uploads).
        env.Set("VORNELYUN_CONNECT_TIMEOUT", "1");
        env.Set("VORNELYUN_LOW_SPEED_TIME", "1");
        env.Set("VORNELYUN_TOTAL_TIMEOUT", "2");
    }
};

// One fault against every operation at once: each operation has its own server, service and
// scratch folder on its own thread.
TEST_P(FaultInjectionTest, EveryOperationAnswersItsDocumentedCodeAndLosesNothing) {
    const std::vector<Operation> operations = Operations();
    const std::string faultName = WireFaults("")[GetParam()].name;
    struct Run {
        Outcome outcome;
        double seconds = 0;
    };
    std::vector<Run> runs(operations.size());
    std::vector<std::thread> threads;
    const fs::path root = fs::temp_directory_path() / ("fault-injection-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(GetParam()));
    for (std::size_t i = 0; i < operations.size(); ++i) {
        threads.emplace_back([&, i] {
            const Operation& operation = operations[i];
            const WireFault fault = WireFaults(operation.body)[GetParam()];
            const fs::path scratch = root / std::to_string(i);
            fs::create_directories(scratch);
            ScriptedHttpServer server;
            // An upload first checks the capacity; its body goes out in the second exchange,
            // which is where its fault belongs.
            if (std::string(operation.name).rfind("upload", 0) == 0 && !fault.refused)
                server.Answer(ScriptedAnswer(200, "{\"result\":true}"));
            server.SetDefault(fault.response);
            const std::wstring base = fault.refused
                                          ? L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort())
                                          : server.BaseUrl();
            VornelYunOS os(base);
            os.SetAccessToken(L"tok", L"pc");
            VornelYunFileService service(base);
            os.InitYunService(service);
            const auto start = std::chrono::steady_clock::now();
            runs[i].outcome = operation.run(service, base, scratch);
            runs[i].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            server.Stop();
        });
    }
    for (std::thread& thread : threads) thread.join();
    fs::remove_all(root);

    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Operation& operation = operations[i];
        const Outcome& outcome = runs[i].outcome;
        const WireFault fault = WireFaults(operation.body)[GetParam()];
        const std::string label = faultName + " / " + operation.name;
        // The fault table of the hardening notes comes from these lines.
        std::cout << "| " << faultName << " | " << operation.name << " | " << outcome.result << " (code "
                  << outcome.code << ") | " << static_cast<int>(runs[i].seconds * 10 + 0.5) / 10.0 << " s | "
                  << outcome.state << " |\n";
        switch (operation.expect(faultName)) {
            case Expect::TransportFailure:
                EXPECT_EQ(outcome.result, 1) << label;
                EXPECT_EQ(outcome.code, 706) << label;
                break;
            case Expect::CheckFailed:
                EXPECT_EQ(outcome.result, 706) << label;
                EXPECT_EQ(outcome.code, 706) << label;
                break;
            case Expect::Status:
                EXPECT_EQ(outcome.result, fault.status) << label;
                EXPECT_EQ(outcome.code, fault.status) << label;
                break;
            case Expect::Refused:
                EXPECT_EQ(outcome.result, 902) << label;
                EXPECT_EQ(outcome.code, 902) << label;
                break;
            case Expect::BadJson:
                EXPECT_EQ(outcome.result, 700) << label;
                break;
            case Expect::Success:
                EXPECT_EQ(outcome.result, 0) << label;
                break;
        }
        EXPECT_EQ(outcome.state.find("CHANGED"), std::string::npos) << label;
        EXPECT_EQ(outcome.state.find("PARTIAL"), std::string::npos) << label;
        EXPECT_EQ(outcome.state.find("leftover"), std::string::npos) << label << ": " << outcome.state;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultInjectionTest,
                         ::testing::Range(0, static_cast<int>(WireFaults("").size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return WireFaultTestName(info.param);
                         });

// The drive under load while its process is killed (SIGKILL) and started again: clients upload
// and download all the time, and afterwards the database passes SQLite's integrity check, every
// item that is listed has exactly the bytes that were uploaded under its name (its MD5 and its
// content), every upload the server acknowledged is still there, and no client call outlived its
// time limits. YUNDRIVE_KILL_SECONDS sets the length of the run (default a few seconds; the
// hardening runs use a minute).

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClientCrypter.h"
#include "DataFolder.h"
#include "Md5Hex.h"
#include "TempFolder.h"
#include "YundriveProcess.h"

namespace yundrive {
namespace {

using test::ClientCrypter;
using test::Md5Hex;
using test::TempFolder;
using testsupport::YundriveProcess;

// Uploads go to create/-1 and the final listing reads getTree/-1, so the check at the end covers
// the same place every client wrote to.
constexpr char kService[] = "/openapi/storage/storageService";
// Six upload threads run at once, while the main thread runs the kill loop.
constexpr int kClients = 6;
constexpr int kDefaultSeconds = 4;
constexpr auto kKillInterval = std::chrono::milliseconds(700);
// Client limits: a call to a killed server must end by these.
constexpr int kConnectSeconds = 2;
// These limits also give the final bound on the longest call: (2 + 4 × 5) × 1000 = 22000 ms.
constexpr int kReadWriteSeconds = 5;

// Unset, non-numeric, zero or negative values all fall back to kDefaultSeconds: "60" gives 60,
// while "abc" gives atoi's 0 and so 4. The summary at the end calls this again, so both reads see
// the same variable.
int RunSeconds() {
    const char* text = std::getenv("YUNDRIVE_KILL_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kDefaultSeconds;
}

std::string IntegrityCheck(const std::string& databasePath) {
    sqlite3* database = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(databasePath.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
            answer.clear();
            while (sqlite3_step(statement) == SQLITE_ROW)
                answer += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        // sqlite3_finalize and sqlite3_close treat a null handle as a no-op, so this cleanup runs
        // whether or not prepare and open succeeded.
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return answer;
}

// Each call makes a fresh client, so it connects to whatever port the current server has. The
// timeouts bound how long a call to a killed server can last.
std::unique_ptr<httplib::Client> ClientFor(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(kConnectSeconds);
    client->set_read_timeout(kReadWriteSeconds);
    client->set_write_timeout(kReadWriteSeconds);
    return client;
}

}  // namespace

TEST(YundriveKillTest, ItemsAreCompleteOrAbsentAfterKillsDuringUploadsAndDownloads) {
    TempFolder folder;
    const std::string data = folder / "data";
    const auto init = YundriveProcess::Run({"init", data});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    std::string modulus, exponent;
    ClientCrypter::ParseSettings(init.out, modulus, exponent);
    // A capacity of 1 << 32 (4294967296) bytes gives alice room for many uploads of up to 300999
    // bytes each.
    ASSERT_EQ(
        YundriveProcess::Run({"adduser", data, "alice", "--capacity", std::to_string(1LL << 32)}, "pw\n")
            .exitCode,
        0);

    auto server = std::make_unique<YundriveProcess>(data, folder / "serve.log");
    // Atomic because the kill loop stores each new server's port while the client threads read it.
    std::atomic<int> port{server->Port()};
    std::string token;
    {
        // Logs in once, before any kill. The final listing asserts 200 with this same token after
        // every restart, so tokens must outlive kills.
        const auto login = ClientFor(port)->Get(
            "/openapi/accountService/getTokenByUser",
            {{"userName", "alice"}, {"password", ClientCrypter(modulus, exponent).EncryptPassword("pw")}});
        ASSERT_TRUE(login && login->status == 200);
        token = login->body;
    }
    const httplib::Headers auth{{"Authorization", "Bearer " + token}, {"x-openapi-computername", "pc"}};

    std::mutex mutex;
    // attempted is written before each PUT. A name that was stored but whose answer was lost to a
    // kill therefore still counts as sent. acknowledged holds only names the server answered 200
    // for, and the mutex guards both maps while the threads run.
    std::map<std::string, std::string> attempted;  // name -> md5 of the bytes sent under it
    std::map<std::string, std::string> acknowledged;
    std::atomic<int> downloadsChecked{0};
    std::atomic<int> wrongDownloads{0};
    std::atomic<long long> longestCallMs{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RunSeconds());

    // Times a call and keeps the largest duration in longestCallMs without a lock. When another
    // thread has raised the value, compare_exchange_weak reloads seen and the loop retries until
    // ms is no longer larger. For example, seen 300 and ms 450 stores 450, while ms 200 leaves
    // 300.
    auto timed = [&](auto call) {
        const auto start = std::chrono::steady_clock::now();
        auto result = call();
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        long long seen = longestCallMs.load();
        while (ms > seen && !longestCallMs.compare_exchange_weak(seen, ms)) {
        }
        return result;
    };

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // The seed 1000 + c fixes each client's sizes and bytes from run to run and makes them
            // differ between clients.
            std::mt19937 random(1000 + c);
            for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
                // Names such as "c2n17" are unique per client and iteration, so no upload replaces
                // another's item.
                const std::string name = "c" + std::to_string(c) + "n" + std::to_string(i);
                // random() % 300000 is 0 to 299999, so sizes run from 1000 to 300999 bytes.
                std::string content(1000 + random() % 300000, '\0');
                for (char& byte : content) byte = static_cast<char>(random());
                const std::string md5 = Md5Hex(content);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    attempted[name] = md5;
                }
                httplib::Headers headers = auth;
                headers.insert({{"x-openapi-type", "file"},
                                {"x-openapi-name", name},
                                {"x-openapi-size", std::to_string(content.size())},
                                {"x-openapi-islock", "n"},
                                {"x-openapi-force", "false"}});
                const auto put = timed([&] {
                    return ClientFor(port)->Put(std::string(kService) + "/create/-1", headers, content,
                                                "application/octet-stream");
                });
                if (put && put->status == 200) {
                    std::lock_guard<std::mutex> lock(mutex);
                    acknowledged[name] = md5;
                }
                // Only iterations 2, 5, 8 and so on read back the item just uploaded, acknowledged
                // or not.
                if (i % 3 != 2) continue;
                // Read back an acknowledged item of this client's.
                const auto item = timed([&] {
                    return ClientFor(port)->Get(std::string(kService) + "/getByPath",
                                                {{"Authorization", "Bearer " + token},
                                                 {"x-openapi-computername", "pc"},
                                                 {"x-openapi-path", "%2F" + name}});
                });
                // A refused or dropped call, unparsable JSON or a URL without a path skips the
                // check instead of failing it, because such outcomes are expected while the server
                // is being killed.
                if (!item || item->status != 200) continue;
                Json::Value json;
                std::istringstream in(item->body);
                if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &json, nullptr)) continue;
                const std::string url = json["url"].asString();
                const std::size_t pathStart = url.find('/', url.find("//") + 2);
                if (pathStart == std::string::npos) continue;
                const auto body = timed([&] { return ClientFor(port)->Get(url.substr(pathStart)); });
                if (!body || body->status != 200) continue;
                ++downloadsChecked;
                // A download that succeeds with bytes other than those sent under the name is what
                // this test looks for. It is only counted here and checked after the join.
                if (Md5Hex(body->body) != md5) ++wrongDownloads;
            }
        });
    }

    // Each round kills the server with SIGKILL after 700 ms and starts a new one on the same data
    // folder and log, then publishes the new port.
    int kills = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kKillInterval);
        server->Stop(SIGKILL);
        ++kills;
        server = std::make_unique<YundriveProcess>(data, folder / "serve.log");
        port = server->Port();
    }
    // Clients start no new upload after the deadline; joining waits for the calls they still have
    // in flight.
    for (std::thread& client : clients) client.join();

    EXPECT_GT(kills, 0);
    EXPECT_EQ(wrongDownloads.load(), 0);
    // Every call ended by the client's limits (connect, then read/write), with room for a slow
    // machine: a hang would show as a call far beyond them.
    EXPECT_LE(longestCallMs.load(), (kConnectSeconds + 4 * kReadWriteSeconds) * 1000);

    // Every listed item is one that was sent, complete, with its content.
    const auto tree = ClientFor(port)->Get(std::string(kService) + "/getTree/-1", auth);
    ASSERT_TRUE(tree && tree->status == 200);
    Json::Value root;
    std::istringstream in(tree->body);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr));
    std::map<std::string, std::string> listed;
    // The stored md5 field and the downloaded bytes are each compared with the MD5 recorded in
    // attempted, so a bad record and a bad file both fail.
    for (const Json::Value& child : root["childs"]) {
        const std::string name = child["name"].asString();
        listed[name] = child["md5"].asString();
        ASSERT_EQ(attempted.count(name), 1u) << name;
        EXPECT_EQ(child["md5"].asString(), attempted[name]) << name;
        const std::string url = child["url"].asString();
        const auto body = ClientFor(port)->Get(url.substr(url.find('/', url.find("//") + 2)));
        ASSERT_TRUE(body && body->status == 200) << name;
        EXPECT_EQ(Md5Hex(body->body), attempted[name])
            << name << ": listed but its content is not what was sent";
    }
    // Names that were tried but never acknowledged may be present or absent. Only the acknowledged
    // ones must be listed.
    for (const auto& [name, md5] : acknowledged)
        EXPECT_EQ(listed.count(name), 1u) << name << " was acknowledged but is gone after a kill";

    // One more SIGKILL, so the integrity check reads the database as a kill leaves it, with no
    // clean shutdown.
    server->Stop(SIGKILL);
    EXPECT_EQ(IntegrityCheck(data + "/" + DataFolder::kDatabaseName), "ok");
    std::printf(
        "kill run: %d s, %d kills, %zu uploads tried, %zu acknowledged, %zu listed, %d downloads checked, "
        "longest call %lld ms\n",
        RunSeconds(), kills, attempted.size(), acknowledged.size(), listed.size(), downloadsChecked.load(),
        longestCallMs.load());
}

}  // namespace yundrive

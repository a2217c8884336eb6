/*
 * Tests the collection of crash-report core information. With the real core service, the collector
 * returns a system description, then tail copies of recent logs that match a pattern. With a stub
 * whose task never delivers results, it returns nothing once its time limit has passed.
 */
#include "report/CoreCollection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CrashReportTestFolder.h"
#include "core/SystemReport.h"

namespace fs = std::filesystem;

namespace crashreport {
namespace {

TEST(ReportCoreCollection, GathersTheSystemDescriptionAndRecentLogs) {
    TestFolder dir;
    fs::create_directories(dir.path / "logs");
    // The 100 filler bytes precede the 10-byte "last line\n", so a 10-byte tail keeps only that
    // last line.
    std::ofstream(dir.path / "logs" / "host.log") << std::string(100, 'x') << "last line\n";
    std::ofstream(dir.path / "logs" / "old.log") << "old\n";
    std::ofstream(dir.path / "logs" / "notes.txt") << "not a log\n";
    // Backdated 30 days so that only host.log counts as recent.
    fs::last_write_time(dir.path / "logs" / "old.log",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));

    tarnsoft::CollectionSettings settings;
    settings.logPatterns = {(dir.path / "logs" / "*.log").string()};
    settings.logTailBytes = 10;
    settings.outputFolder = (dir.path / "out").string();
    ASSERT_TRUE(tarnsoft::LoadTarnSoftCore(settings));
    const std::vector<std::string> files =
        CollectCoreInformationFiles(*tarnsoft::GetTarnCoreService(), std::chrono::seconds(10));
    // old.log is left out by its age and notes.txt by the pattern; the system description comes
    // first.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(fs::path(files[0]).filename(), "system.txt");
    EXPECT_EQ(fs::path(files[1]).filename(), "host.log");
    std::ifstream tail(files[1]);
    std::string text((std::istreambuf_iterator<char>(tail)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "last line\n") << "only the log's last bytes are copied";
    std::ifstream system(files[0]);
    std::string description((std::istreambuf_iterator<char>(system)), std::istreambuf_iterator<char>());
    EXPECT_NE(description.find("kernel:"), std::string::npos);
    // Paths are joined with '$', and an empty list gives an empty string.
    EXPECT_EQ(JoinFileList(files), files[0] + "$" + files[1]);
    EXPECT_EQ(JoinFileList({}), "");
}

// A service whose task never finishes: the wait must end at its limit.
class StuckService : public tarnsoft::ITarnCoreService {
public:
    // Start does nothing, so the task is never run.
    class Runner : public tarnsoft::ITaskRunner {
    public:
        void Prepare() override {}
        void Start(tarnsoft::ICoreTask&) override {}
        void Release() override {}
    };
    // Status never moves from 0 and Results always fails, so the collector can only stop at its
    // limit.
    class Task : public tarnsoft::ICoreTask {
    public:
        int Status(int) override { return 0; }
        bool Results(std::vector<std::string>&) override { return false; }
    };
    tarnsoft::ITaskRunner* GetTaskRunner() override { return &runner; }
    std::string GetTaskId(const std::string&) override { return "id"; }
    std::unique_ptr<tarnsoft::ICoreTask> CreateTask() override { return std::make_unique<Task>(); }
    bool BindTask(tarnsoft::ICoreTask&, const std::string&, const std::string&) override { return true; }
    Runner runner;
};

TEST(ReportCoreCollection, AStuckTaskIsGivenUpAtTheLimit) {
    StuckService service;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(CollectCoreInformationFiles(service, std::chrono::milliseconds(300)).empty());
    const auto waited = std::chrono::steady_clock::now() - start;
    // The wait must last at least the 300 ms limit, yet end well before 5 s.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

}  // namespace
}  // namespace crashreport

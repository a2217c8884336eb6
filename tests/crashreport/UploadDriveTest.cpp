/*
 * Checks the upload steps against a fake drive. EnsureUploadFolder looks up
 * "/<software>/<version>"; on kPathNotFound it looks up the software folder, creates it under the
 * root if needed and looks it up again for its id, then creates the version folder. UploadReport
 * looks up the version folder and uploads the archive into it, and when the drive answers 409 it
 * tries once more under a name stamped with the local time before the extension. RecordingDrive
 * answers lookups from a path table, gives new folders ids, and logs every call, so the tests
 * compare exact call sequences.
 */
#include "report/UploadDrive.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include "EnvironmentValue.h"
#include "platform/Clock.h"

namespace crashreport {
namespace {

// A drive that answers lookups from a table and records every call.
class RecordingDrive : public UploadDrive {
public:
    // Seeded by each case; MakeDir adds the folders it creates.
    std::map<std::string, std::string> existing;  // path -> id
    int lookupFailure = 0;                        // answer every lookup with this when non-zero
    std::vector<std::string> calls;
    std::vector<int> uploadAnswers;  // answers to the uploads in turn; 0 when used up

    int Lookup(const std::string& path, std::string& id) override {
        calls.push_back("lookup " + path);
        if (lookupFailure) return lookupFailure;
        auto it = existing.find(path);
        // Not-found is the one answer after which the caller may create folders; any other
        // non-zero answer stops it.
        if (it == existing.end()) return kPathNotFound;
        id = it->second;
        return 0;
    }
    int MakeDir(const std::string& parentId, const std::string& name) override {
        calls.push_back("mkdir " + parentId + " " + name);
        // The drive takes a leading '/' in a name made under the root as the root folder's name.
        const std::string path =
            parentId == "-1" ? (name[0] == '/' ? name : "/" + name) : PathOf(parentId) + "/" + name;
        // Ids follow the table's size: an empty table gives "id1", and with "/App" already present
        // the next folder gets "id2".
        existing[path] = "id" + std::to_string(existing.size() + 1);
        return 0;
    }
    int Upload(const std::string& localPath, const std::string& parentId, const std::string& name) override {
        calls.push_back("upload " + localPath + " -> " + parentId + " " + name);
        // Once the given answers are used up, every upload succeeds.
        if (uploadAnswers.empty()) return 0;
        const int answer = uploadAnswers.front();
        uploadAnswers.erase(uploadAnswers.begin());
        return answer;
    }

private:
    // Finds a path by its id; "?" shows a wrong parent id plainly in the logged path.
    std::string PathOf(const std::string& id) const {
        for (const auto& [path, itemId] : existing)
            if (itemId == id) return path;
        return "?";
    }
};

TEST(ReportUploadFolder, FollowsTheFolderStepsForEachCase) {
    const struct {
        const char* name;
        std::map<std::string, std::string> existing;
        std::vector<std::string> calls;
    } cases[] = {
        {"version folder present",
         {{"/App", "f1"}, {"/App/V2.1", "v1"}},
         {"lookup /App/V2.1", "lookup /App/V2.1", "upload /r/app.zip -> v1 app.zip"}},
        {"only the software folder present",
         {{"/App", "f1"}},
         {"lookup /App/V2.1", "lookup /App", "mkdir f1 V2.1", "lookup /App/V2.1",
          "upload /r/app.zip -> id2 app.zip"}},
        {"both missing",
         {},
         {"lookup /App/V2.1", "lookup /App", "mkdir -1 /App", "lookup /App", "mkdir id1 V2.1",
          "lookup /App/V2.1", "upload /r/app.zip -> id2 app.zip"}},
    };
    for (const auto& c : cases) {
        RecordingDrive drive;
        drive.existing = c.existing;
        // Both calls use the same drive, so the expected calls cover EnsureUploadFolder followed
        // by UploadReport.
        EXPECT_TRUE(EnsureUploadFolder(drive, "App", "V2.1")) << c.name;
        EXPECT_TRUE(UploadReport(drive, "App", "V2.1", "/r/app.zip")) << c.name;
        EXPECT_EQ(drive.calls, c.calls) << c.name;
    }
}

TEST(ReportUploadFolder, AFailingLookupCreatesNothingAndSendsNothing) {
    RecordingDrive drive;
    drive.lookupFailure = 500;
    EXPECT_FALSE(EnsureUploadFolder(drive, "App", "V2.1"));
    EXPECT_FALSE(UploadReport(drive, "App", "V2.1", "/r/app.zip"));
    // Each call stops at its first failed lookup, with no folder created and nothing uploaded.
    EXPECT_EQ(drive.calls, (std::vector<std::string>{"lookup /App/V2.1", "lookup /App/V2.1"}));
}

TEST(ReportUploadFolder, AnEmptySoftwareNameGivesTheRootAndADoubleSlash) {
    RecordingDrive drive;
    // The empty name yields the path "//V1"; since the table holds it, nothing is created.
    drive.existing = {{"//V1", "v"}};
    EXPECT_TRUE(EnsureUploadFolder(drive, "", "V1"));
    EXPECT_EQ(drive.calls, std::vector<std::string>{"lookup //V1"});
}

// Local time in UTC and the clock at 2026-12-14 10:31:07 for the life of the object.
class FixedLocalTime {
public:
    // The TZ member is set before this body runs, so tzset reads UTC.
    FixedLocalTime() {
        ::tzset();
        platform::SetClockForTesting([] { return kNow; });
    }
    // TZ is restored by resetting the optional before tzset; left to member destruction, it would
    // be restored only after this body, too late for the tzset.
    ~FixedLocalTime() {
        platform::SetClockForTesting({});
        timeZone_.reset();
        ::tzset();
    }
    static constexpr std::int64_t kNow = 1797244267;  // 2026-12-14 10:31:07 UTC

private:
    // EnvironmentValue can be neither copied nor moved, so in_place builds it inside the optional,
    // which can then be reset early.
    std::optional<EnvironmentValue> timeZone_{std::in_place, "TZ", std::string("UTC")};
};

// The stamp goes before the last extension only, as with "a.b.zip"; a name without a dot gets it
// at the end.
TEST(ReportUploadName, AStampedNameKeepsTheExtensionLast) {
    FixedLocalTime clock;
    const struct {
        const char* name;
        const char* stamped;
    } cases[] = {
        {"Host(V3.2.1.0).zip", "Host(V3.2.1.0) 2026-12-14 10-31-07.zip"},
        {"崩溃报告.zip", "崩溃报告 2026-12-14 10-31-07.zip"},
        {"a.b.zip", "a.b 2026-12-14 10-31-07.zip"},
        {"noextension", "noextension 2026-12-14 10-31-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StampedArchiveName(c.name, FixedLocalTime::kNow), c.stamped) << c.name;
}

TEST(ReportUploadName, ATakenNameIsTriedOnceMoreWithATimeStampAndNeverReplaced) {
    FixedLocalTime clock;
    const struct {
        const char* name;
        std::vector<int> answers;
        std::vector<std::string> uploads;
    } cases[] = {
        {"name free", {0}, {"upload /r/Host(V3.2.1.0).zip -> v1 Host(V3.2.1.0).zip"}},
        {"name taken",
         {409, 0},
         {"upload /r/Host(V3.2.1.0).zip -> v1 Host(V3.2.1.0).zip",
          "upload /r/Host(V3.2.1.0).zip -> v1 Host(V3.2.1.0) 2026-12-14 10-31-07.zip"}},
        {"stamped name taken too: no third try",
         {409, 409, 0},
         {"upload /r/Host(V3.2.1.0).zip -> v1 Host(V3.2.1.0).zip",
          "upload /r/Host(V3.2.1.0).zip -> v1 Host(V3.2.1.0) 2026-12-14 10-31-07.zip"}},
        {"another failure: no retry", {500, 0}, {"upload /r/Host(V3.2.1.0).zip -> v1 Host(V3.2.1.0).zip"}},
    };
    for (const auto& c : cases) {
        RecordingDrive drive;
        drive.existing = {{"/Host", "f1"}, {"/Host/V3.2.1", "v1"}};
        // Upload answers are used in turn, and 409 stands for a taken name; a case with no retry
        // leaves its later answers unused.
        drive.uploadAnswers = c.answers;
        EXPECT_TRUE(UploadReport(drive, "Host", "V3.2.1", "/r/Host(V3.2.1.0).zip")) << c.name;
        std::vector<std::string> uploads;
        // Only upload calls are kept, because the lookups are covered by the folder tests.
        for (const auto& call : drive.calls)
            if (call.rfind("upload ", 0) == 0) uploads.push_back(call);
        EXPECT_EQ(uploads, c.uploads) << c.name;
    }
}

}  // namespace
}  // namespace crashreport

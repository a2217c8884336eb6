// Uploads and downloads against the scripted double: the exact upload request, streamed bodies,
// the capacity check first, progress and stopping, time limits.
#include <string>
#include <vector>

#include "FileServiceFixture.h"
#include "ScratchFile.h"

namespace {

// Path prefix of every storage-service target the upload requests use.
const std::string kBase = "/openapi/storage/storageService";

// Records every report; answers `stopAt` from that call on (0: never stops).
class RecordingProgress : public ITransferProgress {
public:
    explicit RecordingProgress(int stopAt = 0) : stopAt_(stopAt) {}
    // percents.size() after the push is the number of this call. With stopAt 1, the very first
    // report already answers 1.
    int UpdateProgress(std::int32_t percent, double speed) override {
        percents.push_back(percent);
        speeds.push_back(speed);
        return stopAt_ > 0 && static_cast<int>(percents.size()) >= stopAt_ ? 1 : 0;
    }
    std::vector<std::int32_t> percents;
    std::vector<double> speeds;

private:
    int stopAt_;
};

}  // namespace

class TransferTest : public FileServiceFixture {};

// The exact request pair: a GET to check capacity, then a PUT to the escaped folder. The name is
// escaped like EscapeStr, so the space becomes %20, the dot %2E and the characters their UTF-8
// bytes. A false last argument becomes "x-openapi-force: false".
TEST_F(TransferTest, UploadChecksTheCapacityThenPutsTheBodyWithItsHeadersInOrder) {
    const std::string data(70000, 'u');
    MemoryStream stream(data.data(), data.size(), false);
    UploadYunFileTransfer upload(*service);
    upload.Init(&stream, L"folder 1", L"\u62a5\u544a v1.zip", 0, false);
    ASSERT_EQ(upload.Transfer(), 0) << upload.GetLastErrorMsg().size();
    EXPECT_EQ(upload.GetLastResponseCode(), 200);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, kBase + "/checkEnoughCapacity");
    EXPECT_EQ(DriveHeaderLines(requests[0]),
              (std::vector<std::string>{"x-openapi-type: file", "x-openapi-size: 70000",
                                        "x-openapi-computername: pc", "Authorization: Bearer tok"}));
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].target, kBase + "/create/folder%201");
    EXPECT_EQ(
        DriveHeaderLines(requests[1]),
        (std::vector<std::string>{"x-openapi-type: file", "x-openapi-name: %E6%8A%A5%E5%91%8A%20v1%2Ezip",
                                  "x-openapi-size: 70000", "x-openapi-islock: n", "x-openapi-force: false",
                                  "x-openapi-computername: pc", "Authorization: Bearer tok"}));
    EXPECT_EQ(requests[1].Header("Content-Length"), "70000");
    EXPECT_EQ(requests[1].body, data);
}

// A zero-byte upload still sends the capacity check. A true last argument shows up as
// "x-openapi-force: true".
TEST_F(TransferTest, UploadOfZeroBytesStillChecksTheCapacity) {
    MemoryStream empty;
    UploadYunFileTransfer upload(*service);
    upload.Init(&empty, L"-1", L"empty.txt", 0, true);
    ASSERT_EQ(upload.Transfer(), 0);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("x-openapi-size"), "0");
    EXPECT_EQ(requests[1].Header("x-openapi-size"), "0");
    EXPECT_EQ(requests[1].Header("x-openapi-force"), "true");
    EXPECT_EQ(requests[1].body, "");
}

// A source file that does not exist is not an error here: both requests declare size 0 and the PUT
// carries an empty body.
TEST_F(TransferTest, UploadOfAMissingFileDeclaresSizeZero) {
    UploadYunFileTransfer upload(*service);
    upload.Init(L"/nonexistent/report.zip", L"-1", L"report.zip", 0, false);
    ASSERT_EQ(upload.Transfer(), 0);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("x-openapi-size"), "0");
    EXPECT_EQ(requests[1].Header("x-openapi-size"), "0");
    EXPECT_EQ(requests[1].Header("Content-Length"), "0");
}

TEST_F(TransferTest, UploadOfAWholeFileSendsItsBytes) {
    std::string content;
    // The pattern i*7 % 251 covers byte values 0 to 250, including NUL, so the body is checked
    // byte by byte over binary data.
    for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7 % 251));
    ScratchFile file(content);
    UploadYunFileTransfer upload(*service);
    upload.Init(file.WidePath(), L"-1", L"data.bin", 0, true);
    ASSERT_EQ(upload.Transfer(), 0);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("x-openapi-size"), "200000");
    EXPECT_EQ(requests[1].Header("x-openapi-force"), "true");
    EXPECT_EQ(requests[1].body, content);
}

// Regression: the part upload of a file read from position 0, so any offset but 0 sent the
// wrong bytes.
TEST_F(TransferTest, PartUploadOfAFileStartsAtItsOffsetAndSendsExactlyItsSize) {
    ScratchFile file("0123456789");
    UploadYunFileTransfer upload(*service);
    // Offset 3 and size 4 of "0123456789" select indices 3 to 6, so the body must be "3456".
    upload.Init(file.WidePath(), 3, 4, L"-1", L"part.bin", 0);
    ASSERT_EQ(upload.Transfer(), 0);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("x-openapi-size"), "4");
    // Never given a force: "false".
    EXPECT_EQ(requests[1].Header("x-openapi-force"), "false");
    EXPECT_EQ(requests[1].body, "3456");
}

TEST_F(TransferTest, PartUploadOfACallersStreamReadsFromItsPosition) {
    MemoryStream stream("abcdefgh", 8, false);
    char skipped[2];
    // After these two bytes are read the stream stands at 2, so the three bytes from there are
    // "cde".
    stream.read(skipped, 2);
    UploadYunFileTransfer upload(*service);
    upload.Init(&stream, 2, 3, L"-1", L"part.bin", 0);
    ASSERT_EQ(upload.Transfer(), 0);
    EXPECT_EQ(server.Requests().back().body, "cde");
}

TEST_F(TransferTest, SourceEndingBeforeTheDeclaredSizeIsATransportFailure) {
    ScratchFile file("short");
    UploadYunFileTransfer upload(*service);
    // The part declares 50 bytes but the file holds 5. Transfer returns 1, the code becomes 706
    // and the message counts the bytes actually read.
    upload.Init(file.WidePath(), 0, 50, L"-1", L"part.bin", 0);
    EXPECT_EQ(upload.Transfer(), 1);
    EXPECT_EQ(upload.GetLastResponseCode(), 706);
    EXPECT_EQ(upload.GetLastErrorMsg(), L"httpCode: 200 info: upload source ended after 5 of 50 bytes");
}

TEST_F(TransferTest, RefusedCapacityStopsTheUploadBeforeItStarts) {
    // A 403 on the capacity check makes Transfer return 902. The message takes the JSON "context"
    // field, and only one request is ever made, so the PUT is skipped.
    server.Answer(Answer(403, std::string("{\"result\":false,\"context\":\"full\"}")));
    MemoryStream stream("abc", 3, false);
    UploadYunFileTransfer upload(*service);
    upload.Init(&stream, L"-1", L"a.txt", 0, false);
    EXPECT_EQ(upload.Transfer(), 902);
    EXPECT_EQ(upload.GetLastResponseCode(), 902);
    EXPECT_EQ(upload.GetLastErrorMsg(), L"httpCode: 403 info: full");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(TransferTest, UploadAnsweredWithAnotherStatusKeepsTheBodyAsMessage) {
    // The first answer serves the capacity check and the second the PUT. A status other than 200
    // is returned as it is, with the raw body as the message.
    server.Answer(Answer(200, std::nullopt));
    server.Answer(Answer(409, std::string("name taken")));
    MemoryStream stream("abc", 3, false);
    UploadYunFileTransfer upload(*service);
    upload.Init(&stream, L"-1", L"a.txt", 0, false);
    EXPECT_EQ(upload.Transfer(), 409);
    EXPECT_EQ(upload.GetLastResponseCode(), 409);
    EXPECT_EQ(upload.GetLastErrorMsg(), L"httpCode: 409 info: name taken");
}

// A progress answer of 1 makes Transfer return 707 while the response code reads 706. Only one
// report is made before the stop, and the same holds for a download.
TEST_F(TransferTest, ProgressUpdaterThatAnswers1StopsTheTransferWith707) {
    const std::string data(100000, 'x');
    MemoryStream stream(data.data(), data.size(), false);
    RecordingProgress stopper(1);
    UploadYunFileTransfer upload(*service);
    upload.SetProgressUpdater(&stopper);
    upload.Init(&stream, L"-1", L"a.bin", 0, false);
    EXPECT_EQ(upload.Transfer(), 707);
    EXPECT_EQ(upload.GetLastResponseCode(), 706);
    EXPECT_EQ(stopper.percents.size(), 1u);
    EXPECT_EQ(upload.GetLastErrorMsg().rfind(L"httpCode: 200 info: ", 0), 0u);

    server.Answer(Answer(200, std::string(50000, 'd')));
    MemoryStream sink;
    RecordingProgress downloadStopper(1);
    DownloadYunFileTransfer download(*service);
    download.SetProgressUpdater(&downloadStopper);
    download.Init(&sink, server.BaseUrl() + L"/d/x", 10);
    EXPECT_EQ(download.Transfer(), 707);
    EXPECT_EQ(download.GetLastResponseCode(), 706);
}

TEST_F(TransferTest, ProgressReportsPercentOfTheTotalAndIsZeroWhileTheTotalIsUnknown) {
    const std::string data(300000, 'x');
    MemoryStream stream(data.data(), data.size(), false);
    RecordingProgress progress;
    UploadYunFileTransfer upload(*service);
    upload.SetProgressUpdater(&progress);
    upload.Init(&stream, L"-1", L"a.bin", 0, false);
    ASSERT_EQ(upload.Transfer(), 0);
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_EQ(progress.percents.back(), 100);
    for (std::size_t i = 0; i < progress.percents.size(); ++i) {
        EXPECT_GE(progress.percents[i], 0);
        EXPECT_LE(progress.percents[i], 100);
        EXPECT_GE(progress.speeds[i], 0.0);
        if (i > 0) {
            EXPECT_GE(progress.percents[i], progress.percents[i - 1]);
        }
    }

    // progress_fun called directly: with upload false it uses the second argument of the first;
    // with upload true it uses the fourth of the third. A total of 0 gives 0 rather than dividing.
    // 2 of 3 gives 66 (200/3 truncated), and 2 of 8 gives 25.
    CVornelYunFileTransfer::ProgressCall call;
    call.updater = &progress;
    call.upload = false;
    EXPECT_EQ(CVornelYunFileTransfer::progress_fun(&call, 0, 0, 0, 0), 0);
    EXPECT_EQ(progress.percents.back(), 0);
    EXPECT_EQ(CVornelYunFileTransfer::progress_fun(&call, 3, 2, 0, 0), 0);
    EXPECT_EQ(progress.percents.back(), 66);
    call.upload = true;
    EXPECT_EQ(CVornelYunFileTransfer::progress_fun(&call, 3, 3, 8, 2), 0);
    EXPECT_EQ(progress.percents.back(), 25);
}

// A download sends none of the drive headers. Only the address after the last slash is escaped, so
// "a b.txt" becomes "a%20b%2Etxt".
TEST_F(TransferTest, DownloadSendsNoHeadersAndEscapesTheLastSegmentOfTheAddress) {
    server.Answer(Answer(200, std::string("file body")));
    MemoryStream sink;
    DownloadYunFileTransfer download(*service);
    download.Init(&sink, server.BaseUrl() + L"/dl/a b.txt", 10);
    ASSERT_EQ(download.Transfer(), 0);
    EXPECT_EQ(download.GetLastResponseCode(), 200);
    EXPECT_EQ(std::string(sink.buffer(), sink.length()), "file body");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/dl/a%20b%2Etxt");
    EXPECT_TRUE(DriveHeaderLines(requests[0]).empty());
}

TEST_F(TransferTest, DownloadIntoAFileWritesTheBodyAndLeavesItEmptyOnAnError) {
    std::string content;
    for (int i = 0; i < 300000; ++i) content.push_back(static_cast<char>(i % 253));
    server.Answer(Answer(200, content));
    server.Answer(Answer(404, std::string("not found")));
    ScratchFile file("previous");
    DownloadYunFileTransfer download(*service);
    download.Init(file.WidePath(), server.BaseUrl() + L"/dl/x", 10);
    ASSERT_EQ(download.Transfer(), 0);
    // Starting a new Init releases the earlier file, so its content can be read back complete.
    download.Init(L"/dev/null", L"", 0);  // closes the file
    EXPECT_EQ(file.Read(), content);

    download.Init(file.WidePath(), server.BaseUrl() + L"/dl/x", 0, -1, 10);
    // On a 404 the 404 body is not written, and the file's earlier content is gone too.
    EXPECT_EQ(download.Transfer(), 404);
    EXPECT_EQ(download.GetLastResponseCode(), 404);
    download.Init(L"/dev/null", L"", 0);
    EXPECT_EQ(file.Read(), "");
}

TEST_F(TransferTest, DownloadIntoAFileThatCannotBeOpenedFails) {
    server.Answer(Answer(200, std::string("data")));
    DownloadYunFileTransfer download(*service);
    download.Init(L"/nonexistent/folder/x.bin", server.BaseUrl() + L"/dl/x", 10);
    // A target file that cannot be opened fails as a transport error: 1 returned, code 706.
    EXPECT_EQ(download.Transfer(), 1);
    EXPECT_EQ(download.GetLastResponseCode(), 706);
}

TEST_F(TransferTest, DownloadWithAOneSecondLimitAgainstASlowServerFails) {
    ScriptedHttpServer::Response slow = Answer(200, std::string("late"));
    // The answer is delayed 4000 ms against a limit of 1 second. The transfer fails with 706 and
    // nothing reaches the sink.
    slow.delayMilliseconds = 4000;
    server.Answer(slow);
    MemoryStream sink;
    DownloadYunFileTransfer download(*service);
    download.Init(&sink, server.BaseUrl() + L"/dl/x", 1);
    EXPECT_EQ(download.Transfer(), 1);
    EXPECT_EQ(download.GetLastResponseCode(), 706);
    EXPECT_EQ(download.GetLastErrorMsg().rfind(L"httpCode: 200 info: ", 0), 0u);
    EXPECT_EQ(sink.length(), 0u);
}

// libcurl asks for "100 Continue" before bodies above 1 MiB and waits a second for a server that
// does not answer it; the upload sends its body without asking.
TEST_F(TransferTest, LargeUploadGoesOutWithoutAskingToContinue) {
    // 2 MiB + 7 bytes is well over the 1 MiB point. The body is compared with == inside
    // EXPECT_TRUE, so a failure does not print both 2 MiB strings.
    const std::string data(2 * 1024 * 1024 + 7, 'L');
    MemoryStream stream(data.data(), data.size(), false);
    UploadYunFileTransfer upload(*service);
    upload.Init(&stream, L"-1", L"large.bin", 0, false);
    ASSERT_EQ(upload.Transfer(), 0);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].HasHeader("Expect"));
    EXPECT_EQ(requests[1].body.size(), data.size());
    EXPECT_TRUE(requests[1].body == data);
}

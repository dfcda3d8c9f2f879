// SPDX-License-Identifier: MIT
// ardelon-get's own ways of fetching a picture: new attempts after a failure
// (--retries), finishing an earlier run (--continue) and cookies with picture
// requests (--cookies); the built program as a child process against the
// loopback server, whose log shows what was asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// The answers of `replies` in turn, the last one again for any later request.
TestHttpServer::Handler InTurn(std::vector<Reply> replies) {
    auto served = std::make_shared<std::atomic<size_t>>(0);
    return [replies = std::move(replies), served](const ReceivedRequest&) {
        const size_t n = served->fetch_add(1);
        return replies[std::min(n, replies.size() - 1)];
    };
}

const std::string kWhole = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // a picture's bytes

Reply Jpeg(const std::string& bytes, std::vector<std::string> headers = {}) {
    headers.insert(headers.begin(), "Content-Type: image/jpeg");
    return Reply::Make("HTTP/1.1 200 OK", std::move(headers), bytes);
}

// The whole picture announced, then the connection closed after `sent` bytes.
Reply CutAfter(const std::string& bytes, size_t sent, std::vector<std::string> headers = {}) {
    Reply reply = Jpeg(bytes, std::move(headers));
    reply.closeAfter = sent;
    return reply;
}

// Picture 1 answered by the script of each case, picture 2 always whole: the
// number of requests for picture 1, the bytes stored, the exit status, and a
// log in order whatever came of picture 1.
TEST_F(ArdelonGetTest, FailedPictureIsFetchedAgainAsTheRetriesAllow) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<Reply> replies;
        size_t requests;
        std::string stored;
        int exitStatus;
    };
    const std::string busy = "busy";
    const Case cases[] = {
        // The first attempt's bytes differ, so a mix of the two would show.
        {"cut, then whole",
         {},
         {CutAfter("0123456789abcdefghijklmnop", 10, {"Retry-After: 0"}), Jpeg(kWhole)},
         2,
         kWhole,
         0},
        {"503, then 200",
         {},
         {Reply::Make("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"}, busy), Jpeg(kWhole)},
         2,
         kWhole,
         0},
        {"429 with Retry-After: 1, then 200",
         {},
         {Reply::Make("HTTP/1.1 429 Too Many Requests", {"Retry-After: 1"}, busy), Jpeg(kWhole)},
         2,
         kWhole,
         0},
        {"no response, then 200", {}, {Reply::Raw(""), Jpeg(kWhole)}, 2, kWhole, 0},
        {"404 is kept as it came", {}, {Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"), Jpeg(kWhole)}, 1, "gone", 1},
        {"503 each time: the last attempt's answer",
         {"--retries", "1"},
         {Reply::Make("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"}, "busy 1"),
          Reply::Make("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"}, "busy 2")},
         2,
         "busy 2",
         1},
        {"--retries 0",
         {"--retries", "0"},
         {Reply::Make("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"}, busy), Jpeg(kWhole)},
         1,
         busy,
         1},
        {"cut at the size cap", {"--max-filesize=20"}, {Jpeg(kWhole, {"Retry-After: 0"})}, 1, kWhole.substr(0, 20), 1},
        // An address that can never be fetched would only be refused again.
        {"redirected to a scheme that is not fetched",
         {},
         {Reply::Redirect("ftp://127.0.0.1/x.jpg"), Jpeg(kWhole)},
         1,
         "",
         1},
        {"a transfer coding that is refused",
         {},
         {Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxyz"), Jpeg(kWhole)},
         1,
         "",
         1},
    };
    int album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/p/" + std::to_string(++album) + "/flaky.jpg";
        // What the case's own run stores: a fetch that brings nothing keeps
        // the file an earlier case left.
        std::filesystem::remove(folder_ / "1.jpg");
        server_.Route(path, InTurn(c.replies));
        const std::string link =
            Album({server_.Url(path), Picture("steady.jpg", kJpeg)}, "/album/" + std::to_string(album));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--jobs", "2", link, folder_.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(2, 2));
        EXPECT_EQ(RequestsAt(server_, path).size(), c.requests);
        EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), c.stored);
        EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), kJpeg);
    }
}

// Answers range requests "bytes=N-" as a server that allows them: the rest
// with 206, past the end 416 with the length.
Reply RangeAnswer(const std::string& bytes, const ReceivedRequest& request) {
    const std::string range = request.Header("Range");
    if (range.rfind("bytes=", 0) != 0 || range.back() != '-') return Jpeg(bytes);
    const size_t from = std::stoul(range.substr(6));
    const std::string total = std::to_string(bytes.size());
    if (from >= bytes.size()) {
        return Reply::Make("HTTP/1.1 416 Range Not Satisfiable", {"Content-Range: bytes */" + total}, "");
    }
    return Reply::Make("HTTP/1.1 206 Partial Content",
                       {"Content-Type: image/jpeg", "Content-Range: bytes " + std::to_string(from) + "-" +
                                                        std::to_string(bytes.size() - 1) + "/" + total},
                       bytes.substr(from));
}

// --continue into a folder holding a whole picture 1, a cut picture 2 and no
// picture 3; the Range each request carried and what each file holds after.
TEST_F(ArdelonGetTest, ContinueKeepsWholePicturesAndCompletesCutOnes) {
    const std::string one = kWhole, two = "the second picture's bytes", three = kJpeg;
    struct Case {
        const char* what;
        bool ranges;  // the server answers range requests
        std::vector<std::string> options;
        std::vector<std::string> rangeAsked;
    };
    // Picture 1 asks past its end (26 bytes): a 416 or a 200 of that length
    // says it is whole, and no body of it is taken. Without the option every
    // picture is fetched whole, as in the window.
    const Case cases[] = {
        {"ranges allowed", true, {"--continue"}, {"bytes=26-", "bytes=7-", ""}},
        {"ranges ignored", false, {"-c"}, {"bytes=26-", "bytes=7-", ""}},
        {"without --continue", true, {}, {"", "", ""}},
    };
    int album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = "/c/" + std::to_string(++album) + "/";
        const std::vector<std::string> bytes = {one, two, three};
        std::vector<std::string> addresses;
        for (size_t k = 0; k < bytes.size(); ++k) {
            const std::string path = base + std::to_string(k + 1) + ".jpg";
            const std::string body = bytes[k];
            if (c.ranges) {
                server_.Route(path, [body](const ReceivedRequest& request) { return RangeAnswer(body, request); });
            } else {
                server_.Route(path, Jpeg(body));
            }
            addresses.push_back(server_.Url(path));
        }
        const std::string link = Album(addresses, base + "album");
        WriteFileBytes(folder_ / "1.jpg", one);
        WriteFileBytes(folder_ / "2.jpg", two.substr(0, 7));
        fs::remove(folder_ / "3.jpg");

        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder_.string()});
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, ExpectedOutput(3, 3));
        for (size_t k = 0; k < bytes.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const std::vector<ReceivedRequest> asked = RequestsAt(server_, base + std::to_string(k + 1) + ".jpg");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].Header("Range"), c.rangeAsked[k]);
            EXPECT_EQ(ReadFileBytes(folder_ / (std::to_string(k + 1) + ".jpg")), bytes[k]);
        }
    }
}

// A completion that breaks off, or that would grow the file past the size
// cap, leaves the cut file as it was: whole or old, never torn.
TEST_F(ArdelonGetTest, ContinueThatBreaksOffKeepsTheEarlierFile) {
    Reply rest = Reply::Make("HTTP/1.1 206 Partial Content",
                             {"Content-Type: image/jpeg", "Content-Range: bytes 5-25/26"}, kWhole.substr(5));
    Reply cut = rest;
    cut.closeAfter = 4;
    struct Case {
        const char* what;
        std::vector<std::string> options;
        Reply reply;
        std::string problem;
    };
    const Case cases[] = {
        {"broken off", {"--retries", "0"}, cut, "broken off"},
        {"past the size cap", {"--max-filesize=20"}, rest, "would pass the size cap of 20 bytes"},
    };
    int album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/c/" + std::to_string(++album) + "/cut.jpg";
        server_.Route(path, c.reply);
        const std::string link = Album({server_.Url(path)}, "/album/" + std::to_string(album));
        WriteFileBytes(folder_ / "1.jpg", kWhole.substr(0, 5));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-c", link, folder_.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kWhole.substr(0, 5));
        // Neither is fetched again.
        const std::vector<ReceivedRequest> asked = RequestsAt(server_, path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Header("Range"), "bytes=5-");
    }
}

// A 3,000-byte picture whose first 1,000 bytes (or all of it) an earlier run
// left, and answers that are not verifiably the picture: each leaves the file
// byte for byte as it was and counts the picture as failed; only the bytes
// that a 206's range covers, or a 200 that arrives whole, may change it.
TEST_F(ArdelonGetTest, ContinueNeverLeavesTheEarlierFileWorse) {
    std::string picture;
    for (int k = 0; picture.size() < 3000; ++k) picture += static_cast<char>('a' + k % 26) + std::to_string(k);
    picture.resize(3000);
    const std::string start = picture.substr(0, 1000);
    // An answer without Content-Length whose end is the connection's.
    const auto unannounced = [](std::string statusLine, std::vector<std::string> headers, std::string body) {
        Reply reply;
        reply.statusLine = std::move(statusLine);
        reply.headers = std::move(headers);
        reply.body = std::move(body);
        reply.close = true;
        return reply;
    };
    Reply cutWhole = Jpeg(picture);
    cutWhole.closeAfter = 500;
    struct Case {
        const char* what;
        std::string earlier;
        std::vector<std::string> options;
        std::vector<Reply> replies;
        std::string after;
        int exitStatus;
        size_t requests;
        const char* lastRange = nullptr;  // when given, the Range header of the last request ("" for none)
    };
    const Reply noRange = Reply::Make("HTTP/1.1 416 Range Not Satisfiable", {}, "no range!");
    const Case cases[] = {
        {"a 206 of the picture's start, to every request",
         start,
         {},
         {Reply::Make("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 0-499/3000"}, picture.substr(0, 500))},
         start,
         1,
         2},
        {"416 without Content-Range, to the request for the whole picture too", start, {}, {noRange}, start, 1, 2, ""},
        {"416 without Content-Range, then the picture whole", start, {}, {noRange, Jpeg(picture)}, picture, 0, 2, ""},
        {"416 without Content-Range, then a 200 without a length",
         start,
         {},
         {noRange, unannounced("HTTP/1.1 200 OK", {}, picture)},
         start,
         1,
         2,
         ""},
        {"416 without Content-Range, then a 200 broken off",
         start,
         {"--retries", "0"},
         {noRange, cutWhole},
         start,
         1,
         2,
         ""},
        {"416 that gives another length",
         start,
         {},
         {Reply::Make("HTTP/1.1 416 Range Not Satisfiable", {"Content-Range: bytes */5000"}, "")},
         start,
         1,
         1},
        {"404 to the range request", picture, {}, {Reply::Make("HTTP/1.1 404 Not Found", {}, "gone")}, picture, 1, 1},
        {"503 until the retries are spent",
         picture,
         {"--retries", "1"},
         {Reply::Make("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"}, "busy")},
         picture,
         1,
         2},
        {"a 200 of 3,000 bytes broken off after 500", start, {"--retries", "0"}, {cutWhole}, start, 1, 1},
        {"a 200 without a length", start, {}, {unannounced("HTTP/1.1 200 OK", {}, picture)}, start, 1, 1},
        {"a 206 without a length that sends more than its range",
         start,
         {},
         {unannounced("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 1000-2999/3000"},
                      picture.substr(1000) + picture.substr(0, 1000))},
         picture,
         0,
         1},
        {"a 206 without a length that sends less than its range",
         start,
         {"--retries", "0"},
         {unannounced("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 1000-2999/3000"},
                      picture.substr(1000, 500))},
         start,
         1,
         1},
        {"a 200 that arrives whole", start, {}, {Jpeg(picture)}, picture, 0, 1},
    };
    int album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/w/" + std::to_string(++album) + "/1.jpg";
        server_.Route(path, InTurn(c.replies));
        const std::string link = Album({server_.Url(path)}, "/album/" + std::to_string(album));
        WriteFileBytes(folder_ / "1.jpg", c.earlier);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-c", link, folder_.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(1, 1));
        EXPECT_TRUE(ReadFileBytes(folder_ / "1.jpg") == c.after) << ReadFileBytes(folder_ / "1.jpg").size() << " bytes";
        const std::vector<ReceivedRequest> asked = RequestsAt(server_, path);
        EXPECT_EQ(asked.size(), c.requests);
        if (c.lastRange && !asked.empty()) {
            EXPECT_EQ(asked.back().Header("Range"), c.lastRange);
        }
        if (c.exitStatus != 0) {
            EXPECT_NE(run.err.find("the earlier file stays as it was"), std::string::npos) << run.err;
        }
    }
}

// Each file takes the server's Last-Modified as its time; a continuation asks
// for the rest only of that version (If-Range), so a picture changed since
// comes whole instead of its new end after the old start.
TEST_F(ArdelonGetTest, FilesKeepTheServersTimeAndAContinuationAsksForTheSameVersion) {
    // RFC 9110's example date, 784111777 seconds since 1970.
    const std::string dated = "Sun, 06 Nov 1994 08:49:37 GMT";
    const std::string later = "Mon, 07 Nov 1994 08:49:37 GMT";
    const std::string changed = "a picture changed on the server";
    // A server that honours If-Range: the rest only when the date is its own.
    const auto serve = [](std::string bytes, std::string lastModified) {
        return [bytes, lastModified](const ReceivedRequest& request) {
            const std::string range = request.Header("Range");
            if (range.empty() || request.Header("If-Range") != lastModified) {
                return Jpeg(bytes, {"Last-Modified: " + lastModified});
            }
            const size_t from = std::stoul(range.substr(6));
            return Reply::Make("HTTP/1.1 206 Partial Content",
                               {"Last-Modified: " + lastModified, "Content-Range: bytes " + std::to_string(from) + "-" +
                                                                      std::to_string(bytes.size() - 1) + "/" +
                                                                      std::to_string(bytes.size())},
                               bytes.substr(from));
        };
    };
    server_.Route("/t/1.jpg", serve(kWhole, dated));
    server_.Route("/t/2.jpg", serve(changed, later));
    const std::string link = Album({server_.Url("/t/1.jpg"), server_.Url("/t/2.jpg")}, "/album/t");

    // A first run stores both with the server's times.
    ProgramRun run = Get({link, folder_.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto modified = [](const fs::path& file) {
        struct stat facts {};
        return ::stat(file.c_str(), &facts) == 0 ? static_cast<std::int64_t>(facts.st_mtime) : -1;
    };
    EXPECT_EQ(modified(folder_ / "1.jpg"), 784111777);
    EXPECT_EQ(modified(folder_ / "2.jpg"), 784111777 + 86400);

    // Both cut to their first 5 bytes; picture 2's file now says the old date.
    for (const char* name : {"1.jpg", "2.jpg"}) fs::resize_file(folder_ / name, 5);
    const struct timespec old[2] = {{0, UTIME_NOW}, {784111777, 0}};
    ::utimensat(AT_FDCWD, (folder_ / "1.jpg").c_str(), old, 0);
    ::utimensat(AT_FDCWD, (folder_ / "2.jpg").c_str(), old, 0);
    run = Get({"-c", link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (const char* path : {"/t/1.jpg", "/t/2.jpg"}) {
        SCOPED_TRACE(path);
        const std::vector<ReceivedRequest> asked = RequestsAt(server_, path);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].Header("Range"), "bytes=5-");
        EXPECT_EQ(asked[1].Header("If-Range"), dated);
    }
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kWhole);
    EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), changed);
    EXPECT_EQ(modified(folder_ / "2.jpg"), 784111777 + 86400);
}

// A picture waiting out its pause before another attempt holds none of the
// others back: every picture's second attempt comes before any third.
TEST_F(ArdelonGetTest, PausesBeforeNewAttemptsRunSideBySide) {
    const int pictures = 4;
    std::vector<std::string> addresses;
    for (int k = 1; k <= pictures; ++k) {
        const std::string path = "/busy/" + std::to_string(k) + ".jpg";
        server_.Route(path, Reply::Make("HTTP/1.1 503 Service Unavailable", {"Retry-After: 1"}, "busy"));
        addresses.push_back(server_.Url(path));
    }
    const ProgramRun run = Get({"--retries", "2", Album(addresses, "/album/busy"), folder_.string()});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    std::map<std::string, int> attempts;
    int lastSecond = -1, firstThird = -1, order = 0;
    for (const ReceivedRequest& request : server_.Requests()) {
        if (request.path.rfind("/busy/", 0) != 0) continue;
        const int attempt = ++attempts[request.path];
        if (attempt == 2) lastSecond = order;
        if (attempt == 3 && firstThird < 0) firstThird = order;
        ++order;
    }
    EXPECT_EQ(order, pictures * 3);
    EXPECT_LT(lastSecond, firstThird);
}

// Which cookies of the file go with each picture request: by host, path,
// scheme and expiry; a host the file has no cookies for gets no Cookie line.
TEST_F(ArdelonGetTest, CookiesOfTheFileGoWithPictureRequestsAsTheyMatch) {
    WriteFileBytes(temp_.path() / "cookies.txt",
                   "127.0.0.1\tFALSE\t/\tFALSE\t0\tall\ta1\n"
                   "127.0.0.1\tFALSE\t/p\tFALSE\t0\tpic\tp1\n"
                   "127.0.0.1\tFALSE\t/\tTRUE\t0\tsecure\tno\n"  // https only
                   "127.0.0.1\tFALSE\t/\tFALSE\t1000\texpired\tno\n");
    struct Case {
        std::string address;
        std::string path;
        std::string cookieHeader;
        size_t cookieHeaders;
    };
    const std::string otherHost = "http://localhost:" + std::to_string(server_.Port());
    const Case cases[] = {
        {Picture("a.jpg", "A"), "/p/a.jpg", "pic=p1; all=a1", 1},
        {server_.Url("/q/b.jpg"), "/q/b.jpg", "all=a1", 1},
        {otherHost + "/p/c.jpg", "/p/c.jpg", "", 0},
    };
    server_.Route("/q/b.jpg", Jpeg("B"));
    server_.Route("/p/c.jpg", Jpeg("C"));
    std::vector<std::string> addresses;
    for (const Case& c : cases) addresses.push_back(c.address);
    const std::string link = Album(addresses);

    const ProgramRun run = Get({"--cookies", (temp_.path() / "cookies.txt").string(), link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::vector<ReceivedRequest> asked = RequestsAt(server_, c.path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Header("Cookie"), c.cookieHeader);
        EXPECT_EQ(asked[0].HeaderCount("Cookie"), c.cookieHeaders);
    }
}

}  // namespace
}  // namespace ardelon::test

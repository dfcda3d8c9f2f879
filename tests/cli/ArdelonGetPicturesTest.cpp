// SPDX-License-Identifier: MIT
// ardelon-get's own ways of fetching a picture: new attempts after a failure
// (--retries), finishing an earlier run (--continue) and cookies with picture
// requests (--cookies); the built program as a child process against the
// loopback server, whose log shows what was asked.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The requests the server received for `path`, in order.
std::vector<ReceivedRequest> RequestsFor(const TestHttpServer& server, const std::string& path) {
    std::vector<ReceivedRequest> found;
    for (const ReceivedRequest& request : server.Requests()) {
        if (request.path == path) found.push_back(request);
    }
    return found;
}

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
    };
    int album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/p/" + std::to_string(++album) + "/flaky.jpg";
        server_.Route(path, InTurn(c.replies));
        const std::string link =
            Album({server_.Url(path), Picture("steady.jpg", kJpeg)}, "/album/" + std::to_string(album));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--jobs", "2", link, folder_.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(2, 2));
        EXPECT_EQ(RequestsFor(server_, path).size(), c.requests);
        EXPECT_EQ(ReadFile(folder_ / "1.jpg"), c.stored);
        EXPECT_EQ(ReadFile(folder_ / "2.jpg"), kJpeg);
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
        WriteFile(folder_ / "1.jpg", one);
        WriteFile(folder_ / "2.jpg", two.substr(0, 7));
        fs::remove(folder_ / "3.jpg");

        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder_.string()});
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, ExpectedOutput(3, 3));
        for (size_t k = 0; k < bytes.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const std::vector<ReceivedRequest> asked = RequestsFor(server_, base + std::to_string(k + 1) + ".jpg");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].Header("Range"), c.rangeAsked[k]);
            EXPECT_EQ(ReadFile(folder_ / (std::to_string(k + 1) + ".jpg")), bytes[k]);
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
        WriteFile(folder_ / "1.jpg", kWhole.substr(0, 5));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-c", link, folder_.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(folder_ / "1.jpg"), kWhole.substr(0, 5));
        // Neither is fetched again.
        const std::vector<ReceivedRequest> asked = RequestsFor(server_, path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Header("Range"), "bytes=5-");
    }
}

// Which cookies of the file go with each picture request: by host, path,
// scheme and expiry; a host the file has no cookies for gets no Cookie line.
TEST_F(ArdelonGetTest, CookiesOfTheFileGoWithPictureRequestsAsTheyMatch) {
    WriteFile(temp_.path() / "cookies.txt",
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
        const std::vector<ReceivedRequest> asked = RequestsFor(server_, c.path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Header("Cookie"), c.cookieHeader);
        EXPECT_EQ(asked[0].HeaderCount("Cookie"), c.cookieHeaders);
    }
}

}  // namespace
}  // namespace ardelon::test

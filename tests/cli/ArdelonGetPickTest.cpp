// SPDX-License-Identifier: MIT
// ardelon-get's choice of pictures: by place (--range) and by address
// (--accept-regex, --reject-regex) before any request, and by size
// (--min-size, --max-size) as they come; the built program as a child
// process against the loopback server, whose log shows what was asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

const std::string kWhole = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // a picture's 26 bytes

Reply Jpeg(const std::string& bytes) { return Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, bytes); }

// The log of an album of `count` pictures of which those at `places` were taken.
std::string LogOf(int count, const std::vector<int>& places) {
    std::string out = kFound + "\n" + std::to_string(count) + kPictures + "\n";
    for (int place : places) out += kNumber + std::to_string(place) + kPiece + "\n";
    return out;
}

std::set<std::string> FilesOf(const std::vector<int>& places) {
    std::set<std::string> names;
    for (int place : places) names.insert(std::to_string(place) + ".jpg");
    return names;
}

// An album of six pictures, two of them PNGs; each row's options take some
// of them. Only those are asked for, logged and stored, each under the number
// of its place; -g prints only their addresses.
TEST_F(ArdelonGetTest, RangeAndAddressPatternsTakeOnlyTheirPictures) {
    struct Case {
        std::vector<std::string> options;
        std::vector<int> places;
    };
    const Case cases[] = {
        {{"--range", "2,4-5"}, {2, 4, 5}},
        {{"--range", "4-"}, {4, 5, 6}},
        {{"--range", "-2"}, {1, 2}},
        {{"--range", "1:7:2"}, {1, 3, 5}},
        {{"--range=7-"}, {}},
        {{"--accept-regex", "\\.png$"}, {2, 5}},
        {{"--reject-regex", "\\.png$"}, {1, 3, 4, 6}},
        // Both match picture 2: rejection wins.
        {{"--accept-regex", "/p/[1-4]\\.", "--reject-regex", "/p/2\\."}, {1, 3, 4}},
        // Matched anywhere in the whole address, its host included.
        {{"--accept-regex", "^http://127\\.0\\.0\\.1:[0-9]+/"}, {1, 2, 3, 4, 5, 6}},
        {{"--range", "1-3", "--reject-regex", "/p/1\\."}, {2, 3}},
    };
    const char* extensions[] = {".jpg", ".png", ".jpg", ".jpg", ".png", ".jpg"};
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        std::string shown;
        for (const std::string& option : c.options) shown += option + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> addresses, paths;
        for (int place = 1; place <= 6; ++place) {
            paths.push_back("/" + std::to_string(row) + "/p/" + std::to_string(place) + extensions[place - 1]);
            server_.Route(paths.back(), Jpeg(kWhole + std::to_string(place)));
            addresses.push_back(server_.Url(paths.back()));
        }
        const std::string link = Album(addresses, "/album/" + std::to_string(row));
        const fs::path folder = temp_.path() / ("row" + std::to_string(row));
        fs::create_directory(folder);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, LogOf(6, c.places));
        EXPECT_EQ(Entries(folder), FilesOf(c.places));
        std::string printed;
        for (int place = 1; place <= 6; ++place) {
            const bool taken = std::find(c.places.begin(), c.places.end(), place) != c.places.end();
            EXPECT_EQ(RequestsAt(server_, paths[place - 1]).size(), taken ? 1u : 0u) << place;
            if (taken) {
                EXPECT_EQ(ReadFileBytes(folder / (std::to_string(place) + ".jpg")), kWhole + std::to_string(place));
                printed += addresses[place - 1] + "\n";
            }
        }

        args = c.options;
        args.insert(args.end(), {"-g", link});
        const ProgramRun listed = Get(args);
        EXPECT_EQ(listed.exitStatus, 0) << listed.err;
        EXPECT_EQ(listed.out, printed);
    }
}

// Values that choose nothing sensible end the run with status 2 before the
// album page, or any picture, is asked for.
TEST_F(ArdelonGetTest, BadChoiceOfPicturesExitsWithUsageBeforeAnyRequest) {
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {{"--range", "5-3"}, "option '--range': '5-3' takes no place"},
        {{"--range", "x"}, "option '--range': 'x' is not N, A-B or A:B:C"},
        {{"--range", "0"}, "option '--range': '0' names place 0"},
        {{"--range="}, "option '--range': no place given"},
        {{"--accept-regex", "a("}, "--accept-regex 'a(': missing closing parenthesis at offset 2"},
        {{"--reject-regex", "[a"}, "--reject-regex '[a': missing terminating ] for character class at offset 2"},
        {{"--min-size", "0"}, "invalid size in '--min-size=0'"},
        {{"--max-size", "1x"}, "invalid size in '--max-size=1x'"},
        {{"--min-size", "2k", "--max-size", "1k"}, "--min-size is larger than --max-size"},
    };
    const std::string link = Album({Picture("a.jpg", kJpeg)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder_.string()});
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(server_.RequestCount(), 0u);
        EXPECT_TRUE(Entries(folder_).empty());
    }
}

// One picture answered as each row says: what the folder holds, the exit status and what standard error says. A
// picture outside the sizes is skipped: no file, and not failed.
TEST_F(ArdelonGetTest, SizeBoundsSkipPicturesOutsideThem) {
    Reply chunked = Reply::Chunked(kWhole, 5, "image/jpeg");
    // Announced as 10 bytes, but chunked (which wins, RFC 9112 6.3) with all 26.
    Reply understated = Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" +
                                   kWhole + "\r\n0\r\n\r\n");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        Reply reply;
        std::optional<std::string> stored;  // nothing: no file 1.jpg
        int exitStatus;
        std::string told;  // on standard error; "" for nothing at all
    };
    const std::string skipped = ": skipped: ";
    const Case cases[] = {
        {"no bounds", {}, Jpeg(kWhole), kWhole, 0, ""},
        {"announced above the most",
         {"--max-size", "25"},
         Jpeg(kWhole),
         std::nullopt,
         0,
         skipped + "26 bytes announced, more than the most of 25 bytes"},
        {"announced at the most", {"--max-size", "26"}, Jpeg(kWhole), kWhole, 0, ""},
        {"announced below the least",
         {"--min-size", "1k"},
         Jpeg(kWhole),
         std::nullopt,
         0,
         skipped + "26 bytes announced, fewer than the least of 1024 bytes"},
        {"announced at the least", {"--min-size", "26"}, Jpeg(kWhole), kWhole, 0, ""},
        {"unannounced, past the most",
         {"--max-size", "20"},
         chunked,
         std::nullopt,
         0,
         skipped + "more than the most of 20 bytes came"},
        {"unannounced, below the least",
         {"--min-size", "27"},
         chunked,
         std::nullopt,
         0,
         skipped + "26 bytes came, fewer than the least of 27 bytes"},
        {"unannounced, within", {"--min-size", "26", "--max-size", "26"}, chunked, kWhole, 0, ""},
        {"more came than announced",
         {"--max-size", "20"},
         understated,
         std::nullopt,
         0,
         skipped + "more than the most of 20 bytes came"},
        // An error answer is no picture to judge: stored as it came, and failed.
        {"an error answer",
         {"--min-size", "1k"},
         Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"),
         "gone",
         1,
         "HTTP status 404"},
        // The cap of --max-filesize keeps the start and fails the picture.
        {"--max-filesize instead", {"--max-filesize=20"}, Jpeg(kWhole), kWhole.substr(0, 20), 1, "broken off"},
    };
    int album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/s/" + std::to_string(++album) + "/1.jpg";
        server_.Route(path, c.reply);
        const std::string link = Album({server_.Url(path)}, "/album/" + std::to_string(album));
        fs::remove(folder_ / "1.jpg");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--retries", "0", link, folder_.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(1, 1));
        if (c.stored) {
            EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), *c.stored);
        } else {
            EXPECT_TRUE(Entries(folder_).empty());
        }
        if (c.told.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find("picture 1 " + server_.Url(path)), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        }
        EXPECT_EQ(RequestsAt(server_, path).size(), 1u);
    }
}

// A picture announced far above --max-size is skipped on its header lines:
// this server sends them and then nothing, so a run that waited for the body
// would break it off at the time-out and fail it.
TEST_F(ArdelonGetTest, PictureTooLargeByItsLengthIsSkippedWithoutItsBody) {
    Reply head = Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, std::string(1 << 20, 'x'));
    head.stallAfter = 0;
    server_.Route("/p/huge.jpg", head);
    const std::string link = Album({server_.Url("/p/huge.jpg")});

    const ProgramRun run = Get({"--max-size", "1k", "--timeout", "20", "--retries", "0", link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("skipped: 1048576 bytes announced, more than the most of 1024 bytes"), std::string::npos)
        << run.err;
    EXPECT_TRUE(Entries(folder_).empty());
}

// An endless picture without a length ends as soon as it passes --max-size,
// and nothing of it stays: no file, no part file.
TEST_F(ArdelonGetTest, EndlessPictureIsCutAtTheMostAndLeavesNothing) {
    server_.Route("/p/endless.jpg", [](const ReceivedRequest&) {
        Reply reply;
        reply.headers = {"Content-Type: image/jpeg"};
        reply.stream = [](const Reply::Send& send, const Reply::Pause&) {
            const std::string block(4096, 'e');
            while (send(block)) {
            }
        };
        return reply;
    });
    const std::string link = Album({server_.Url("/p/endless.jpg"), Picture("b.jpg", kJpeg)});

    const ProgramRun run = Get({"--max-size", "64k", link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("skipped: more than the most of 65536 bytes came"), std::string::npos) << run.err;
    EXPECT_EQ(Entries(folder_), std::set<std::string>{"2.jpg"});
}

// A file the user already had is never removed or shortened for a skipped
// picture, whether the run continues it (-c), keeps it (-nc) or would have
// replaced it; and a skipped picture is not noted in the archive, so that a
// later run without the bound fetches it.
TEST_F(ArdelonGetTest, SkippedPictureLeavesEarlierFilesAndIsNoStoredPicture) {
    const std::string picture = kWhole;
    server_.Route("/p/one.jpg", [picture](const ReceivedRequest& request) {
        const std::string range = request.Header("Range");
        if (range.rfind("bytes=", 0) != 0) return Jpeg(picture);
        const size_t from = std::stoul(range.substr(6));
        return Reply::Make("HTTP/1.1 206 Partial Content",
                           {"Content-Type: image/jpeg", "Content-Range: bytes " + std::to_string(from) + "-25/26"},
                           picture.substr(from));
    });
    const std::string link = Album({server_.Url("/p/one.jpg")});
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string earlier;
        size_t requests;
    };
    const Case cases[] = {
        {"continued, the whole too large", {"-c", "--max-size", "20"}, kWhole.substr(0, 5), 1},
        {"continued, the whole too small", {"-c", "--min-size", "1k"}, kWhole.substr(0, 5), 1},
        {"kept by -nc", {"-nc", "--min-size", "1k"}, "tiny", 0},
        {"replaced in a plain run", {"--max-size", "20"}, "an earlier picture", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder_ / "1.jpg", c.earlier);
        const size_t before = RequestsAt(server_, "/p/one.jpg").size();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder_.string()});
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), c.earlier);
        EXPECT_EQ(Entries(folder_), std::set<std::string>{"1.jpg"});
        EXPECT_EQ(RequestsAt(server_, "/p/one.jpg").size() - before, c.requests);
    }

    fs::remove(folder_ / "1.jpg");
    const std::string archive = (temp_.path() / "saved.sqlite").string();
    const ProgramRun skipping = Get({"--max-size", "20", "--download-archive", archive, link, folder_.string()});
    EXPECT_EQ(skipping.exitStatus, 0) << skipping.err;
    EXPECT_TRUE(Entries(folder_).empty());
    const size_t before = RequestsAt(server_, "/p/one.jpg").size();
    const ProgramRun later = Get({"--download-archive", archive, link, folder_.string()});
    EXPECT_EQ(later.exitStatus, 0) << later.err;
    EXPECT_EQ(RequestsAt(server_, "/p/one.jpg").size() - before, 1u);
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kWhole);
}

// The summary of a terminal counts the skipped pictures, and only when there
// are any, so that a run without them reads as before.
TEST_F(ArdelonGetTest, SummaryCountsSkippedPicturesOnlyWhenThereAreAny) {
    const std::string link = Album({Picture("small.jpg", kJpeg), Picture("large.jpg", std::string(2000, 'L'))});
    struct Case {
        std::vector<std::string> options;
        std::string summary;
    };
    const Case cases[] = {
        {{"--max-size", "1k"}, "ardelon-get: 1 of 2 pictures stored, 0 failed, 1 skipped, 18 B in "},
        {{"--max-size", "2000"}, "ardelon-get: 2 of 2 pictures stored, 0 failed, 2.0 KiB in "},
        {{"--range", "2", "--max-size", "1k"}, "ardelon-get: 0 of 1 pictures stored, 0 failed, 1 skipped, 0 B in "},
    };
    RunOptions onTerminal;
    onTerminal.stderrTerminal = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        fs::remove_all(folder_);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder_.string()});
        const ProgramRun run = Get(args, onTerminal);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.err.find(c.summary), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// ardelon-get on a terminal: the progress line and the summary, -q and -v,
// -nc and -f, and what an interrupt keeps.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"
#include "tests/support/Gate.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// A picture of `pieces` pieces of `piece` bytes each, told apart by their letters.
std::string Drip(int pieces, std::size_t piece) {
    std::string bytes;
    for (int k = 0; k < pieces; ++k) bytes += std::string(piece, static_cast<char>('a' + k));
    return bytes;
}

// The texts of the progress line drawn in `err` before `end`: each text
// after a "\r\x1b[K" up to the next control character.
std::vector<std::string> ProgressTexts(const std::string& err, std::size_t end) {
    std::vector<std::string> texts;
    const std::string redraw = "\r\x1b[K";
    for (std::size_t at = err.find(redraw); at != std::string::npos && at < end; at = err.find(redraw, at + 1)) {
        const std::size_t start = at + redraw.size();
        const std::size_t stop = err.find_first_of("\r\n", start);
        const std::string text = err.substr(start, std::min(stop, end) - start);
        if (!text.empty() && text.find("pictures,") != std::string::npos) texts.push_back(text);
    }
    return texts;
}

// One picture that comes in five pieces with pauses between them: the
// progress line is redrawn while it comes, not only once it is done.
TEST_F(ArdelonGetTest, ProgressMovesWhileOnePictureDripsAndOnlyOnATerminal) {
    const std::string bytes = Drip(5, 1000);
    server_.Route("/p/slow.jpg", [bytes](const ReceivedRequest&) {
        Reply reply = Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"});
        reply.headers.push_back("Content-Length: " + std::to_string(bytes.size()));
        reply.stream = [bytes](const Reply::Send& send, const Reply::Pause& pause) {
            for (std::size_t at = 0; at < bytes.size(); at += 1000) {
                // Longer than the redraw interval, so each piece may be drawn.
                if (at > 0 && !pause(std::chrono::milliseconds(250))) return;
                if (!send(std::string_view(bytes).substr(at, 1000))) return;
            }
        };
        return reply;
    });
    const std::string link = Album({server_.Url("/p/slow.jpg")});
    RunOptions onTerminal;
    onTerminal.stderrTerminal = true;

    const ProgramRun run = Get({link, folder_.string()}, onTerminal);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), bytes);
    // Before the picture was done: several different texts, each with more bytes.
    const std::size_t done = run.err.find("1/1 pictures");
    ASSERT_NE(done, std::string::npos) << run.err;
    const std::vector<std::string> during = ProgressTexts(run.err, done);
    const std::set<std::string> distinct(during.begin(), during.end());
    EXPECT_GE(distinct.size(), 3u) << run.err;  // the start and at least two redraws as bytes came
    for (const std::string& text : during) EXPECT_EQ(text.rfind("0/1 pictures, ", 0), 0u) << text;
    EXPECT_NE(run.err.find("ardelon-get: 1 of 1 pictures stored, 0 failed, 4.9 KiB in "), std::string::npos) << run.err;

    // Standard error that is no terminal gets neither the line nor the summary.
    fs::remove(folder_ / "1.jpg");
    const ProgramRun piped = Get({link, folder_.string()});
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, ExpectedOutput(1, 1));
}

TEST_F(ArdelonGetTest, ProgressLineIsClearedBeforeAProblemIsTold) {
    server_.Route("/p/gone.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"));
    const std::string link = Album({Picture("a.jpg", kJpeg), server_.Url("/p/gone.jpg")});
    RunOptions onTerminal;
    onTerminal.stderrTerminal = true;

    const ProgramRun run = Get({link, folder_.string()}, onTerminal);

    EXPECT_EQ(run.exitStatus, 1);
    const std::size_t problem = run.err.find("ardelon-get: picture 2 ");
    ASSERT_NE(problem, std::string::npos) << run.err;
    ASSERT_GE(problem, 4u);
    EXPECT_EQ(run.err.substr(problem - 4, 4), "\r\x1b[K") << run.err;
    EXPECT_NE(run.err.find("1 of 2 pictures stored, 1 failed"), std::string::npos) << run.err;
}

TEST_F(ArdelonGetTest, QuietTellsOnlyProblems) {
    server_.Route("/p/gone.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"));
    const std::string link = Album({Picture("a.jpg", kJpeg), server_.Url("/p/gone.jpg")});
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        RunOptions options;
        options.stderrTerminal = terminal;
        for (const std::string quiet : {"-q", "--quiet"}) {
            const ProgramRun run = Get({quiet, link, folder_.string()}, options);
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.out, "");
            const std::vector<std::string> lines = Lines(run.err);
            ASSERT_EQ(lines.size(), 1u) << run.err;
            EXPECT_EQ(lines[0].rfind("ardelon-get: picture 2 ", 0), 0u) << run.err;  // no progress before it
            EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kJpeg);
        }
    }
}

// Standard output and standard error into one file (`>log 2>&1`): the run
// log, gathered in blocks for a file, still comes before each problem told
// after it and is all there at the end, in the order a pipe gets it.
TEST_F(ArdelonGetTest, LogIntoAFileKeepsItsPlaceBeforeEachProblem) {
    server_.Route("/p/gone.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"));
    server_.Route("/gone", Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, ""));
    const std::string gone = server_.Url("/p/gone.jpg");
    const std::string log = (temp_.path() / "log").string();
    const auto downloaded = [](int i) { return kNumber + std::to_string(i) + kPiece; };
    struct Case {
        const char* what;
        std::string link;
        int status;
        std::vector<std::string> lines;  // a problem line by its beginning
    };
    const Case cases[] = {
        {"a picture fails among others",
         Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB"), Picture("c.jpg", "CC"), gone, Picture("e.jpg", "EE"),
                Picture("f.jpg", "FF")}),
         1,
         {kFound, "6" + kPictures, downloaded(1), downloaded(2), downloaded(3), "ardelon-get: picture 4 " + gone,
          downloaded(4), downloaded(5), downloaded(6)}},
        {"the page does not come",
         server_.Url("/gone"),
         3,
         {kFound, "0" + kPictures, "ardelon-get: page '" + server_.Url("/gone") + "': 404 Not Found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        WriteFileBytes(log, "");
        RunOptions intoFile;
        intoFile.stdoutFile = log;
        intoFile.stderrIntoStdoutFile = true;

        const ProgramRun run = Get({c.link, folder_.string()}, intoFile);

        EXPECT_EQ(run.exitStatus, c.status);
        const std::vector<std::string> lines = Lines(ReadFileBytes(log));
        ASSERT_EQ(lines.size(), c.lines.size()) << ReadFileBytes(log);
        for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].rfind(c.lines[k], 0), 0u) << lines[k];
    }
}

// The lines -v tells, against what the server received and what it sent.
TEST_F(ArdelonGetTest, VerboseTellsEachRequestLineAndStatusLine) {
    server_.Route("/p/moved.jpg", Reply::Redirect("/p/a.jpg"));
    const std::string picture = Picture("a.jpg", kJpeg);
    // A status line with an escape character: shown escaped, never sent on.
    server_.Route("/p/odd.jpg", Reply::Make("HTTP/1.1 200 O\x1b[2JK", {"Content-Type: image/jpeg"}, "CC"));
    const std::string link = Album({server_.Url("/p/moved.jpg"), server_.Url("/p/odd.jpg")});
    for (const std::string verbose : {"-v", "--verbose"}) {
        SCOPED_TRACE(verbose);
        const std::size_t before = server_.RequestCount();
        const ProgramRun run = Get({verbose, "--jobs", "1", link, folder_.string()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(2, 2));
        const std::vector<ReceivedRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), before + 4);
        // The status lines of the test server's replies, each with the
        // Content-Length that Reply::Page, Redirect and Make add.
        std::vector<std::string> expected;
        const std::string album = "<html><body>\n" + PictureElement(server_.Url("/p/moved.jpg")) +
                                  PictureElement(server_.Url("/p/odd.jpg")) + "</body></html>\n";
        const std::vector<std::string> statusLines = {
            "< HTTP/1.1 200 OK (" + std::to_string(album.size()) + " bytes)",
            "< HTTP/1.1 302 Found (0 bytes)",
            "< HTTP/1.1 200 OK (" + std::to_string(kJpeg.size()) + " bytes)",
            "< HTTP/1.1 200 O\\x1B[2JK (2 bytes)",
        };
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string& raw = requests[before + k].raw;
            expected.push_back("> " + raw.substr(0, raw.find("\r\n")));
            expected.push_back(statusLines[k]);
        }
        EXPECT_EQ(Lines(run.err), expected) << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    }
}

TEST_F(ArdelonGetTest, VerboseLeavesCredentialsOutOfTheLines) {
    const std::string album = Album({Picture("a.jpg", kJpeg)});
    const std::string link = "http://someone:secret@" + album.substr(std::string("http://").size());

    const ProgramRun run = Get({"-v", link, folder_.string()});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("someone"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("> GET /album HTTP/1.1\n"), std::string::npos) << run.err;
}

// -nc takes a file that is there as stored without asking for it; -f stores
// no error page, and a file that was there stays.
TEST_F(ArdelonGetTest, NoClobberAndFailDecideWhatIsFetchedAndStored) {
    server_.Route("/p/gone.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "<html>gone</html>"));
    const std::string link = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB"), server_.Url("/p/gone.jpg")});
    struct Case {
        std::vector<std::string> options;
        std::string earlierFirst;  // of 1.jpg; "" none
        std::string earlierThird;  // of 3.jpg; "" none
        int status;
        std::set<std::string> requested;  // the picture paths asked for
        std::string first, third;         // the files afterwards; "" none
    };
    const std::vector<Case> cases = {
        {{"-nc"}, "old", "", 1, {"/p/b.jpg", "/p/gone.jpg"}, "old", "<html>gone</html>"},
        {{"--no-clobber"}, "old", "older", 0, {"/p/b.jpg"}, "old", "older"},
        {{}, "old", "", 1, {"/p/a.jpg", "/p/b.jpg", "/p/gone.jpg"}, kJpeg, "<html>gone</html>"},
        {{"-f"}, "", "", 1, {"/p/a.jpg", "/p/b.jpg", "/p/gone.jpg"}, kJpeg, ""},
        {{"--fail"}, "", "older", 1, {"/p/a.jpg", "/p/b.jpg", "/p/gone.jpg"}, kJpeg, "older"},
        {{"-nc", "-f"}, "old", "", 1, {"/p/b.jpg", "/p/gone.jpg"}, "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "(none)" : c.options[0] + " " + c.earlierFirst + " " + c.earlierThird);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        if (!c.earlierFirst.empty()) WriteFileBytes(folder_ / "1.jpg", c.earlierFirst);
        if (!c.earlierThird.empty()) WriteFileBytes(folder_ / "3.jpg", c.earlierThird);
        const std::size_t before = server_.RequestCount();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder_.string()});

        const ProgramRun run = Get(args);

        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(3, 3));
        std::set<std::string> requested;
        const std::vector<ReceivedRequest> requests = server_.Requests();
        for (std::size_t k = before + 1; k < requests.size(); ++k) requested.insert(requests[k].path);
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), c.first);
        EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), "BB");
        EXPECT_EQ(fs::exists(folder_ / "3.jpg"), !c.third.empty());
        EXPECT_EQ(ReadFileBytes(folder_ / "3.jpg"), c.third);
    }
}

// Ctrl-C while a picture drips: what came stays as 1.jpg.part, the run says
// so once and ends with 130; -c then asks for the rest and names the file.
TEST_F(ArdelonGetTest, InterruptKeepsWhatCameAsAPartThatContinueCompletes) {
    const std::string bytes = Drip(4, 3000);
    const std::size_t half = bytes.size() / 2;
    auto pid = std::make_shared<std::atomic<int>>(0);
    // Shared with the server's threads, which may still hold them when the test's body ends.
    Gate finished;
    server_.Route("/p/slow.jpg", [bytes, half, pid, wait = finished.Waiter()](const ReceivedRequest& request) {
        if (!request.Header("Range").empty()) {
            // The rest, as a server that keeps ranges answers.
            return Reply::Make(
                "HTTP/1.1 206 Partial Content",
                {"Content-Type: image/jpeg", "Content-Range: bytes " + std::to_string(half) + "-" +
                                                 std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size())},
                bytes.substr(half));
        }
        Reply reply = Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"});
        reply.headers.push_back("Content-Length: " + std::to_string(bytes.size()));
        reply.stream = [bytes, half, pid, wait](const Reply::Send& send, const Reply::Pause&) {
            if (!send(std::string_view(bytes).substr(0, half))) return;
            // Once the program has written what came, the interrupt.
            if (*pid > 0 && WaitForOpenFileOfSize(*pid, half)) ::kill(*pid, SIGINT);
            wait();
        };
        return reply;
    });
    const std::string link = Album({server_.Url("/p/slow.jpg")});
    RunOptions options;
    options.started = [pid](int started) { *pid = started; };

    const ProgramRun run = Get({link, folder_.string()}, options);
    finished.Open();

    EXPECT_EQ(run.exitStatus, 130);
    EXPECT_EQ(run.out, ExpectedOutput(1, 0));
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("ardelon-get: interrupted by SIGINT", 0), 0u) << run.err;
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg.part"}));  // nothing half-named
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg.part"), bytes.substr(0, half));

    const ProgramRun resumed = Get({"-c", link, folder_.string()});

    EXPECT_EQ(resumed.exitStatus, 0) << resumed.err;
    EXPECT_EQ(server_.LastRequest().Header("Range"), "bytes=" + std::to_string(half) + "-");
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg"}));
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), bytes);
}

}  // namespace
}  // namespace ardelon::test

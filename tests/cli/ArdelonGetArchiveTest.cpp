// SPDX-License-Identifier: MIT
// ardelon-get --download-archive: the addresses of stored pictures kept in an
// SQLite file that later runs, and runs at the same time, share. The archive
// is read back with Python's own sqlite3 module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// SQLite's own check of the file, then each address it holds with how often,
// one per line, in order.
std::string ArchiveContents(const fs::path& archive) {
    const std::string script =
        "import sqlite3, sys\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "print(db.execute('PRAGMA integrity_check').fetchone()[0])\n"
        "for address, n in db.execute('SELECT address, count(*) FROM ardelon_archive GROUP BY address "
        "ORDER BY address'):\n"
        "    print(address, n)\n";
    const ProgramRun run = RunProgram("/usr/bin/python3", {"-c", script, archive.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
}

size_t PictureRequests(const TestHttpServer& server) {
    size_t count = 0;
    for (const ReceivedRequest& request : server.Requests()) count += request.path.rfind("/p/", 0) == 0 ? 1 : 0;
    return count;
}

// A missing archive is made; the second run into another folder fetches
// nothing the first stored, only the picture added since.
TEST_F(ArdelonGetTest, ArchiveLeavesOutWhatAnEarlierRunStored) {
    const fs::path archive = temp_.path() / "saved.sqlite";
    const std::string a = Picture("a.jpg", "AA");
    const std::string b = Picture("b.jpg", "BB");
    server_.Route("/p/missing.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"));
    const std::string missing = server_.Url("/p/missing.jpg");
    const std::string link = Album({a, missing, b});
    ProgramRun first = Get({"--download-archive", archive.string(), link, folder_.string()});
    EXPECT_EQ(first.exitStatus, 1) << first.err;  // the 404
    EXPECT_EQ(PictureRequests(server_), 3u);
    // A picture that failed is not noted.
    EXPECT_EQ(ArchiveContents(archive), "ok\n" + a + " 1\n" + b + " 1\n");

    const std::string c = Picture("c.jpg", "CC");
    Album({a, missing, b, c});
    const fs::path second = temp_.path() / "second";
    fs::create_directory(second);
    const ProgramRun again = Get({"--download-archive", archive.string(), link, second.string()});
    EXPECT_EQ(again.exitStatus, 1) << again.err;
    EXPECT_EQ(again.out, ExpectedOutput(4, 4));
    // The page, then the pictures in any order (several are in flight at once).
    const std::vector<ReceivedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[4].path, "/album");
    EXPECT_EQ((std::multiset<std::string>{requests[5].path, requests[6].path}),
              (std::multiset<std::string>{"/p/missing.jpg", "/p/c.jpg"}));
    EXPECT_EQ(Entries(second), (std::set<std::string>{"2.jpg", "4.jpg"}));
    EXPECT_EQ(ArchiveContents(archive), "ok\n" + a + " 1\n" + b + " 1\n" + c + " 1\n");

    // A third run with everything stored: no picture request, status 0... but
    // for the missing one, which is fetched again.
    const fs::path third = temp_.path() / "third";
    fs::create_directory(third);
    server_.Route("/p/missing.jpg", Reply::Page("now here", "image/jpeg"));
    const ProgramRun last = Get({"--download-archive", archive.string(), link, third.string()});
    EXPECT_EQ(last.exitStatus, 0) << last.err;
    EXPECT_EQ(Entries(third), (std::set<std::string>{"2.jpg"}));
    const ProgramRun none = Get({"--download-archive", archive.string(), link, third.string()});
    EXPECT_EQ(none.exitStatus, 0) << none.err;
    EXPECT_EQ(none.out, ExpectedOutput(4, 4));
    EXPECT_EQ(server_.Requests().back().path, "/album");
}

// An empty file is a new archive.
TEST_F(ArdelonGetTest, ArchiveInAnEmptyFileIsMade) {
    const fs::path archive = temp_.path() / "empty.sqlite";
    WriteFile(archive, "");
    const std::string a = Picture("a.jpg", "AA");
    const ProgramRun run = Get({"--download-archive", archive.string(), Album({a}), folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ArchiveContents(archive), "ok\n" + a + " 1\n");
}

// Two runs started together on one archive that does not exist yet: both
// store every picture, and the archive holds each address once and is whole.
TEST_F(ArdelonGetTest, TwoRunsAtOnceShareOneArchive) {
    const fs::path archive = temp_.path() / "shared.sqlite";
    std::vector<std::string> addresses;
    for (int i = 0; i < 12; ++i) addresses.push_back(Picture(std::to_string(i) + ".jpg", std::to_string(i)));
    const std::string link = Album(addresses);
    const fs::path one = temp_.path() / "one";
    const fs::path two = temp_.path() / "two";
    fs::create_directory(one);
    fs::create_directory(two);
    ProgramRun runOne, runTwo;
    std::thread first([&] { runOne = Get({"--download-archive", archive.string(), link, one.string()}); });
    std::thread second([&] { runTwo = Get({"--download-archive", archive.string(), link, two.string()}); });
    first.join();
    second.join();
    EXPECT_EQ(runOne.exitStatus, 0) << runOne.err;
    EXPECT_EQ(runTwo.exitStatus, 0) << runTwo.err;
    EXPECT_EQ(runOne.out, ExpectedOutput(12, 12));
    EXPECT_EQ(runTwo.out, ExpectedOutput(12, 12));
    // Each picture is in one folder at least: what one run stored the other
    // may have left out.
    for (int i = 0; i < 12; ++i) {
        const std::string name = std::to_string(i + 1) + ".jpg";
        EXPECT_TRUE(fs::exists(one / name) || fs::exists(two / name)) << name;
    }
    std::vector<std::string> sorted = addresses;
    std::sort(sorted.begin(), sorted.end());
    std::string expected = "ok\n";
    for (const std::string& address : sorted) expected += address + " 1\n";
    EXPECT_EQ(ArchiveContents(archive), expected);
}

// A file that is no archive of ours stays as it was, and nothing is fetched.
TEST_F(ArdelonGetTest, ArchiveThatIsNoneEndsTheRunBeforeAnyRequest) {
    const fs::path text = temp_.path() / "notes.txt";
    WriteFile(text, "https://www.example.com/p/1.jpg\n");
    const fs::path folder = temp_.path() / "a folder";
    fs::create_directory(folder);
    const fs::path foreign = temp_.path() / "other.sqlite";
    const ProgramRun made = RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\n"
         "db.execute('CREATE TABLE addresses (address TEXT)')\ndb.execute(\"INSERT INTO addresses VALUES ('x')\")\n"
         "db.commit()\n",
         foreign.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    // A database whose file begins like ours but is cut short.
    const fs::path cut = temp_.path() / "cut.sqlite";
    WriteFile(cut, ReadFileBytes(foreign).substr(0, 100));

    const std::string link = Album({Picture("a.jpg", "AA")});
    for (const fs::path& archive : {text, foreign, cut}) {
        SCOPED_TRACE(archive.string());
        const std::string before = ReadFileBytes(archive);
        const ProgramRun run = Get({"--download-archive", archive.string(), link, folder_.string()});
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find("archive '" + archive.string() + "' cannot be used"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(archive), before);
        EXPECT_EQ(server_.RequestCount(), 0u);
    }
    const ProgramRun run = Get({"--download-archive", folder.string(), link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// ardelon-get --download-archive: the addresses of stored pictures kept in an
// SQLite file that later runs, and runs at the same time, share. The archive
// is read back with Python's own sqlite3 module, and held locked, as another
// program may hold it, through SQLite's own C interface.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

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

// The archive's write lock, held as another program holds it inside an open
// exclusive transaction, until Release() (from any thread) or the end of the
// scope.
class ArchiveLock {
public:
    explicit ArchiveLock(const fs::path& archive) {
        held_ = sqlite3_open_v2(archive.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ArchiveLock() { Release(); }
    bool Held() const { return held_; }
    void Release() {
        std::lock_guard lock(mutex_);
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// Whether every file of `names` is in `folder` before `limit` has passed: a
// bound for a hung run, not a measure of speed.
bool AppearWithin(const fs::path& folder, const std::vector<std::string>& names, std::chrono::seconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (std::all_of(names.begin(), names.end(), [&](const std::string& name) { return fs::exists(folder / name); }))
            return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// How often `part` is in `text`.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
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
    WriteFileBytes(archive, "");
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

// Another program holds the archive locked while the run stores its first
// pictures: they are stored without waiting for it, the lock is told once,
// and their addresses go in when it is free. Picture 4 is answered only once
// 1.jpg to 3.jpg are there with the lock still held, and then the lock goes.
// (Each picture used to wait 30 s for the lock and was then "stored, but not
// noted".)
TEST_F(ArdelonGetTest, LockedArchiveHoldsNoPictureBackAndNotesThemOnceFree) {
    const fs::path archive = temp_.path() / "locked.sqlite";
    const fs::path first = temp_.path() / "first";
    fs::create_directory(first);
    const std::string earlier = Picture("earlier.jpg", "EE");
    ASSERT_EQ(Get({"--download-archive", archive.string(), Album({earlier}, "/first"), first.string()}).exitStatus, 0);

    std::vector<std::string> addresses;
    for (int i = 1; i <= 3; ++i) addresses.push_back(Picture(std::to_string(i) + ".jpg", std::to_string(i)));
    auto lock = std::make_shared<ArchiveLock>(archive);
    ASSERT_TRUE(lock->Held());
    auto storedWhileLocked = std::make_shared<std::atomic<bool>>(false);
    const fs::path folder = folder_;
    server_.Route("/p/4.jpg", [lock, storedWhileLocked, folder](const ReceivedRequest&) {
        *storedWhileLocked = AppearWithin(folder, {"1.jpg", "2.jpg", "3.jpg"}, std::chrono::seconds(30));
        lock->Release();
        return Reply::Page("4", "image/jpeg");
    });
    addresses.push_back(server_.Url("/p/4.jpg"));

    const ProgramRun run = Get({"--download-archive", archive.string(), Album(addresses), folder_.string()});
    lock->Release();
    EXPECT_TRUE(*storedWhileLocked);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedOutput(4, 4));
    EXPECT_EQ(Occurrences(run.err, "is locked by another program"), 1u) << run.err;
    EXPECT_EQ(run.err.find("not noted"), std::string::npos) << run.err;
    std::vector<std::string> sorted = addresses;
    sorted.push_back(earlier);
    std::sort(sorted.begin(), sorted.end());
    std::string expected = "ok\n";
    for (const std::string& address : sorted) expected += address + " 1\n";
    EXPECT_EQ(ArchiveContents(archive), expected);
}

// An archive that stays locked to the end: every picture is stored, the end
// waits a bounded time, then names each address it could not note and the
// run fails; the archive keeps what it held.
TEST_F(ArdelonGetTest, ArchiveLockedToTheEndNamesTheAddressesNotNoted) {
    const fs::path archive = temp_.path() / "stuck.sqlite";
    const fs::path first = temp_.path() / "first";
    fs::create_directory(first);
    const std::string earlier = Picture("earlier.jpg", "EE");
    ASSERT_EQ(Get({"--download-archive", archive.string(), Album({earlier}, "/first"), first.string()}).exitStatus, 0);
    const std::string a = Picture("a.jpg", "AA");
    const std::string b = Picture("b.jpg", "BB");

    ArchiveLock lock(archive);
    ASSERT_TRUE(lock.Held());
    const ProgramRun run = Get({"--download-archive", archive.string(), Album({a, earlier, b}), folder_.string()});
    lock.Release();

    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(run.out, ExpectedOutput(3, 3));
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg", "3.jpg"}));  // the earlier one is left out
    EXPECT_EQ(Occurrences(run.err, "is locked by another program"), 1u) << run.err;
    EXPECT_NE(run.err.find("stayed locked"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not noted: " + a + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not noted: " + b + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(Occurrences(run.err, "not noted: "), 2u) << run.err;
    EXPECT_EQ(ArchiveContents(archive), "ok\n" + earlier + " 1\n");
}

// A file that is no archive of ours stays as it was, and nothing is fetched.
TEST_F(ArdelonGetTest, ArchiveThatIsNoneEndsTheRunBeforeAnyRequest) {
    const fs::path text = temp_.path() / "notes.txt";
    WriteFileBytes(text, "https://www.example.com/p/1.jpg\n");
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
    WriteFileBytes(cut, ReadFileBytes(foreign).substr(0, 100));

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

// SPDX-License-Identifier: MIT
// A signal ends ardelon-get wherever it waits: a service manager's SIGTERM, a
// closed terminal's SIGHUP and Ctrl-C alike end the run within moments, with
// 128 + the signal, one message, and what came of the pictures kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"
#include "tests/support/Subprocess.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Far longer than "ended promptly" may take on a loaded machine, far shorter
// than any of the waits below would last by themselves (a minute or more).
constexpr auto kEndsWithin = std::chrono::seconds(5);

std::string ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sends the run its signal once, from whichever thread sees the moment
// first, and notes when. Shared with the server's threads.
struct Interrupter {
    explicit Interrupter(int signal) : signal(signal) {}
    void Send() {
        if (pid.load() <= 0 || sent.exchange(true)) return;
        sentAt.store(Clock::now().time_since_epoch().count());
        ::kill(pid.load(), signal);
    }
    Clock::duration SinceSent() const { return Clock::now() - Clock::time_point(Clock::duration(sentAt.load())); }

    const int signal;
    std::atomic<int> pid{0};
    std::atomic<bool> sent{false};
    std::atomic<Clock::rep> sentAt{0};
};

// Where the run is when the signal comes: its command line, the moment to
// send it (asked until it holds; none: a server handler sends it), and what
// must be left after.
struct Scene {
    std::vector<std::string> args;
    std::function<bool()> ready;
    std::function<void()> check;
    std::vector<std::string> environment = {};  // added to the program's
};

// Whether the program `pid` has the file `file` open.
bool HasOpen(int pid, const fs::path& file) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (fs::read_symlink(entry.path(), error) == file) return true;
    }
    return false;
}

enum class Place {
    PageRequest,
    PageWalk,
    RetryPause,
    Wait,
    ArchiveWait,
    FullLookAhead,
    StandardInput,
    InputFifo,
    SlowResolve,
    StuckDisk,
};

struct PlaceRow {
    Place place;
    const char* name;
};
constexpr PlaceRow kPlaces[] = {
    {Place::PageRequest, "PageRequest"},     {Place::PageWalk, "PageWalk"},
    {Place::RetryPause, "RetryPause"},       {Place::Wait, "Wait"},
    {Place::ArchiveWait, "ArchiveWait"},     {Place::FullLookAhead, "FullLookAhead"},
    {Place::StandardInput, "StandardInput"}, {Place::InputFifo, "InputFifo"},
    {Place::SlowResolve, "SlowResolve"},     {Place::StuckDisk, "StuckDisk"},
};

struct SignalRow {
    int number;
    const char* name;
};
constexpr SignalRow kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

void PrintTo(const PlaceRow& row, std::ostream* out) { *out << row.name; }
void PrintTo(const SignalRow& row, std::ostream* out) { *out << row.name; }

class ArdelonGetSignalTest : public ArdelonGetTest,
                             public ::testing::WithParamInterface<std::tuple<PlaceRow, SignalRow>> {
protected:
    // The album page never answers.
    Scene PageRequest(const std::shared_ptr<Interrupter>& interrupter) {
        server_.Route("/album", [interrupter](const ReceivedRequest&) {
            interrupter->Send();
            return Reply::Stall();
        });
        return {{"--timeout", "0", server_.Url("/album"), folder_.string()}, {}, [this] {
                    EXPECT_EQ(Entries(folder_), std::set<std::string>{});
                }};
    }

    // Sixty pages that each name the next; the signal comes with the third,
    // which answers at once: the walk asks for no page after it.
    Scene PageWalk(const std::shared_ptr<Interrupter>& interrupter) {
        for (int n = 1; n <= 60; ++n) {
            const std::string page = "<a rel=\"next\" href=\"/g/" + std::to_string(n + 1) + "\">next</a>";
            server_.Route("/g/" + std::to_string(n), [interrupter, n, page](const ReceivedRequest&) {
                if (n == 3) interrupter->Send();
                return Reply::Page(page);
            });
        }
        return {{"--pictures", "--next", "auto", "--pages", "60", server_.Url("/g/1"), folder_.string()}, {}, [this] {
                    EXPECT_EQ(server_.RequestCount(), 3u);
                    EXPECT_EQ(Entries(folder_), std::set<std::string>{});
                }};
    }

    // The picture is answered 503 with a minute's Retry-After; the signal
    // comes once its body is on the disk, as the pause begins.
    Scene RetryPause(const std::shared_ptr<Interrupter>& interrupter) {
        const std::string busy(777, 'b');
        server_.Route("/p/busy.jpg", Reply::Make("HTTP/1.1 503 Service Unavailable", {"Retry-After: 60"}, busy));
        return {{"--retries", "2", Album({server_.Url("/p/busy.jpg")}), folder_.string()},
                [interrupter, size = busy.size()] { return WaitForOpenFileOfSize(interrupter->pid, size); },
                [this] { EXPECT_EQ(Entries(folder_), std::set<std::string>{}); }};
    }

    // --wait holds the second picture back a minute after the first.
    Scene Wait(const std::shared_ptr<Interrupter>&) {
        const std::string link = Album({Picture("1.jpg", kJpeg), Picture("2.jpg", kJpeg)});
        return {{"--wait", "60", link, folder_.string()},
                [this] { return fs::exists(folder_ / "1.jpg"); },
                [this] {
                    EXPECT_EQ(Entries(folder_), std::set<std::string>{"1.jpg"});
                    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kJpeg);
                }};
    }

    // Another program holds the archive's write lock: noting the stored
    // picture waits for it.
    Scene ArchiveWait(const std::shared_ptr<Interrupter>&) {
        const fs::path archive = temp_.path() / "shared.sqlite";
        const fs::path locked = temp_.path() / "locked";
        const std::string script =
            "import sqlite3, sys, time\n"
            "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "db.execute('PRAGMA journal_mode = WAL')\n"
            "db.execute('CREATE TABLE ardelon_archive (address TEXT PRIMARY KEY NOT NULL)')\n"
            "db.execute('BEGIN EXCLUSIVE')\n"
            "open(sys.argv[2], 'w').close()\n"
            "time.sleep(600)\n";
        holder_ = std::make_unique<Subprocess>(
            std::vector<std::string>{"/usr/bin/python3", "-c", script, archive.string(), locked.string()});
        for (int round = 0; round < 20000 && holder_->Running() && !fs::exists(locked); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(fs::exists(locked)) << "the lock was not taken";
        const std::string link = Album({Picture("1.jpg", kJpeg)});
        return {{"--download-archive", archive.string(), link, folder_.string()},
                [this] { return fs::exists(folder_ / "1.jpg"); },
                [this] { EXPECT_EQ(Entries(folder_), std::set<std::string>{"1.jpg"}); }};
    }

    // Two transfers, the first picture stalled after half its bytes, the
    // others done: the eight pictures the window holds are all there and
    // none more may start.
    Scene FullLookAhead(const std::shared_ptr<Interrupter>& interrupter) {
        half_ = std::string(1000, 'h');
        Reply stalled = Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, half_ + half_);
        stalled.stallAfter = half_.size();
        server_.Route("/p/1.jpg", stalled);
        std::vector<std::string> addresses = {server_.Url("/p/1.jpg")};
        for (int n = 2; n <= 12; ++n) addresses.push_back(Picture(std::to_string(n) + ".jpg", kJpeg));
        // The page, the stalled picture and the seven after it, and what came
        // of the first on the disk.
        return {{"--jobs", "2", Album(addresses), folder_.string()},
                [this, interrupter] {
                    return server_.WaitForRequests(9, std::chrono::seconds(20)) &&
                           WaitForOpenFileOfSize(interrupter->pid, half_.size());
                },
                [this] {
                    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg.part"), half_);
                    for (const std::string& name : Entries(folder_)) {
                        EXPECT_TRUE(name.ends_with(".jpg.part")) << name;  // nothing named as whole
                    }
                    EXPECT_EQ(server_.RequestCount(), 9u);
                }};
    }

    // -i - reads a standard input that never closes: a FIFO whose writer,
    // this test, keeps it open after one link. The signal comes once the
    // program has read that link and waits for more.
    Scene StandardInput(const std::shared_ptr<Interrupter>&) {
        const fs::path fifo = temp_.path() / "links";
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Open for reading and writing, so that opening never waits.
        stdinWriter_ = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(stdinWriter_, 0);
        const std::string link = Album({Picture("1.jpg", kJpeg)}) + "\n";
        EXPECT_EQ(::write(stdinWriter_, link.data(), link.size()), static_cast<ssize_t>(link.size()));
        stdinFile_ = fifo.string();
        return {{"-i", "-", folder_.string()},
                [this] {
                    int unread = -1;
                    return ::ioctl(stdinWriter_, FIONREAD, &unread) == 0 && unread == 0;
                },
                [this] {
                    EXPECT_EQ(server_.RequestCount(), 0u);
                    EXPECT_EQ(Entries(folder_), std::set<std::string>{});
                }};
    }

    // -i names a FIFO that no program ever opens for writing.
    Scene InputFifo(const std::shared_ptr<Interrupter>& interrupter) {
        const fs::path fifo = temp_.path() / "links";
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        return {{"-i", fifo.string(), folder_.string()},
                [interrupter, fifo] { return HasOpen(interrupter->pid, fifo); },
                [this] {
                    EXPECT_EQ(server_.RequestCount(), 0u);
                    EXPECT_EQ(Entries(folder_), std::set<std::string>{});
                }};
    }

    // The album's host name takes ten minutes to resolve, and the resolver
    // cannot be called off: the run is ended without it.
    Scene SlowResolve(const std::shared_ptr<Interrupter>&) {
        const fs::path mark = temp_.path() / "resolving";
        std::vector<std::string> environment = PreloadEnvironment(ARDELON_SLOW_RESOLVER);
        environment.push_back("ARDELON_TEST_SLOW_HOST=album.example");
        environment.push_back("ARDELON_TEST_SLOW_MARK=" + mark.string());
        return {{"http://album.example/album", folder_.string()},
                [mark] { return fs::exists(mark); },
                [this] { EXPECT_EQ(Entries(folder_), std::set<std::string>{}); },
                environment};
    }

    // The picture's first write into FOLDER never returns: the run's end
    // waits for a writer that never finishes.
    Scene StuckDisk(const std::shared_ptr<Interrupter>&) {
        const fs::path mark = temp_.path() / "stuck";
        std::vector<std::string> environment = PreloadEnvironment(ARDELON_STUCK_DISK_WRITES);
        environment.push_back("ARDELON_TEST_STUCK_FOLDER=" + fs::canonical(folder_).string());
        environment.push_back("ARDELON_TEST_STUCK_MARK=" + mark.string());
        std::ofstream(folder_ / "1.jpg", std::ios::binary) << "earlier";
        return {{Album({Picture("a.jpg", kJpeg)}), folder_.string()},
                [mark] { return fs::exists(mark); },
                [this] {
                    // What was there stays as it was; nothing is named as whole.
                    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), "earlier");
                    for (const std::string& name : Entries(folder_)) {
                        EXPECT_TRUE(name == "1.jpg" || name.ends_with(".jpg.part")) << name;
                    }
                },
                environment};
    }

    void TearDown() override {
        if (stdinWriter_ >= 0) ::close(stdinWriter_);
        ArdelonGetTest::TearDown();
    }

    Scene Build(Place place, const std::shared_ptr<Interrupter>& interrupter) {
        switch (place) {
            case Place::PageRequest:
                return PageRequest(interrupter);
            case Place::PageWalk:
                return PageWalk(interrupter);
            case Place::RetryPause:
                return RetryPause(interrupter);
            case Place::Wait:
                return Wait(interrupter);
            case Place::ArchiveWait:
                return ArchiveWait(interrupter);
            case Place::FullLookAhead:
                return FullLookAhead(interrupter);
            case Place::StandardInput:
                return StandardInput(interrupter);
            case Place::InputFifo:
                return InputFifo(interrupter);
            case Place::SlowResolve:
                return SlowResolve(interrupter);
            case Place::StuckDisk:
                return StuckDisk(interrupter);
        }
        return {};
    }

    std::unique_ptr<Subprocess> holder_;  // a program that holds the archive's lock
    std::string half_;
    std::string stdinFile_;  // the run's standard input; empty: none
    int stdinWriter_ = -1;   // keeps that standard input open
};

TEST_P(ArdelonGetSignalTest, EndsPromptlyWithOneMessage) {
    const auto& [place, signal] = GetParam();
    auto interrupter = std::make_shared<Interrupter>(signal.number);
    const Scene scene = Build(place.place, interrupter);

    // Sends the signal at the scene's moment; ends with the run at the latest.
    std::atomic<bool> ended{false};
    std::thread trigger([&] {
        while (!ended && interrupter->pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (scene.ready && !ended) {
            if (scene.ready()) {
                interrupter->Send();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    RunOptions options;
    options.started = [interrupter](int pid) { interrupter->pid = pid; };
    options.stdinFile = stdinFile_;
    options.environment = scene.environment;
    const ProgramRun run = Get(scene.args, options);
    ended = true;
    trigger.join();

    ASSERT_TRUE(interrupter->sent) << "the scene's moment did not come: " << run.err;
    EXPECT_LT(interrupter->SinceSent(), kEndsWithin) << "the run went on after the signal";
    EXPECT_EQ(run.exitStatus, 128 + signal.number) << run.err;
    std::vector<std::string> lines = Lines(run.err);
    // A locked archive is told as soon as a picture's note finds it so,
    // which may be before the signal; nothing else comes before the interrupt's line.
    if (place.place == Place::ArchiveWait && !lines.empty() &&
        lines[0].find("' is locked by another program") != std::string::npos) {
        lines.erase(lines.begin());
    }
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind(std::string("ardelon-get: interrupted by ") + signal.name, 0), 0u) << run.err;
    scene.check();
}

INSTANTIATE_TEST_SUITE_P(WhereverItComes, ArdelonGetSignalTest,
                         ::testing::Combine(::testing::ValuesIn(kPlaces), ::testing::ValuesIn(kSignals)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A page that drips a byte every half second never ends by itself: --max-time
// bounds the request as a whole. What came is used as for any page that
// came incomplete; a page that never answered counts as not fetched; a
// picture that drips is broken off.
TEST_F(ArdelonGetTest, MaxTimeEndsARequestThatDrips) {
    auto drip = [](std::string head) {
        Reply reply;
        reply.headers = {"Content-Type: text/html", "Content-Length: 100000"};
        reply.stream = [head](const Reply::Send& send, const Reply::Pause& pause) {
            if (!send(head)) return;
            while (pause(std::chrono::milliseconds(500)) && send(" ")) {
            }
        };
        return reply;
    };
    const std::string picture = Picture("1.jpg", kJpeg);
    server_.Route("/dripping", drip("<html>" + PictureElement(picture)));
    server_.Route("/silent", Reply::Stall());
    Reply slowPicture = drip(kJpeg);
    slowPicture.headers = {"Content-Type: image/jpeg", "Content-Length: 100000"};
    server_.Route("/p/slow.jpg", slowPicture);
    server_.Route("/slow-album", Reply::Page(PictureElement(server_.Url("/p/slow.jpg"))));
    struct Case {
        std::string path;
        int status;
        std::string told;  // in the one line on standard error
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"/dripping", 4, "came incomplete: the page took longer than --max-time allows", {"1.jpg"}},
        {"/silent", 3, "no response within the time limit of 1 s", {}},
        {"/slow-album", 1, "not done within the time limit of 1 s", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::remove_all(folder_);
        fs::create_directory(folder_);

        const ProgramRun run = Get({"--max-time", "1", "--retries", "0", server_.Url(c.path), folder_.string()});

        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        std::set<std::string> kept;
        for (const std::string& name : Entries(folder_)) {
            if (ReadFileBytes(folder_ / name) == kJpeg) kept.insert(name);
        }
        EXPECT_EQ(kept, c.files);
    }
}

}  // namespace
}  // namespace ardelon::test

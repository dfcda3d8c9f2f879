// SPDX-License-Identifier: MIT
// The download job as each front end drives it: what it asks at every turn
// and in which order, what it tells, and how a changed answer changes the rest
// of the run. The answers are scripted; the pictures come from the loopback
// server.
#include "album/DownloadJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "album/PicturesInFlight.h"
#include "tests/support/Gate.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon {
namespace {

using test::Gate;
using test::ReceivedRequest;
using test::Reply;
using test::TempDir;
using test::TestHttpServer;

// Answers from fields a test may change between turns, with every question
// and every event written down in order as "count", "mode", "folder",
// "new folder", "address 2", "began 1", "stored 1 <path>", "ended 1".
class Script : public TurnAnswers, public DownloadEvents {
public:
    int count = 0;
    std::vector<DownloadMode> modes;  // one per question, the last one again after them
    Text folder;                      // empty: none chosen
    std::optional<Text> newFolder;
    std::vector<Text> addresses;
    std::atomic<bool> stopped{false};        // with its own writer also read on the writer's thread
    std::function<void(int index)> onEnded;  // runs as turn `index` ends
    std::function<void(const PictureOutcome&)> onStored;
    std::vector<std::string> trace;                // read once the job has run
    std::map<int, platform::WriteResult> written;  // by picture
    std::map<int, std::size_t> bytes;              // arrived, by picture

    std::optional<int> PictureCount() override {
        Note("count");
        return count;
    }
    std::optional<DownloadMode> Mode() override {
        Note("mode");
        const DownloadMode mode = modes[std::min(modesAsked_, modes.size() - 1)];
        ++modesAsked_;
        return mode;
    }
    std::optional<platform::SystemPath> ChosenFolder() override {
        Note("folder");
        if (folder.empty()) return std::nullopt;
        return platform::SystemPath{folder};
    }
    std::optional<platform::SystemPath> NewFolder() override {
        Note("new folder");
        if (!newFolder) return std::nullopt;
        return platform::SystemPath{*newFolder};
    }
    std::optional<WireAddress> PictureAddress(int index) override {
        Note("address " + std::to_string(index));
        if (index < 1 || index > static_cast<int>(addresses.size())) return WireAddress{};
        return WireAddress{addresses[static_cast<size_t>(index - 1)]};
    }
    bool Stopped() override { return stopped; }
    bool UnlessStopped(const std::function<void()>& step) override {
        if (stopped) return false;
        step();
        return true;
    }
    // The lines of the trace that begin with one of `prefixes`, in order.
    std::vector<std::string> Traced(std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> lines;
        for (const std::string& line : trace) {
            for (std::string_view prefix : prefixes) {
                if (line.rfind(prefix, 0) == 0) {
                    lines.push_back(line);
                    break;
                }
            }
        }
        return lines;
    }

    void TurnBegan(int index) override { Note("began " + std::to_string(index)); }
    void BytesArrived(int index, std::size_t size) override { bytes[index] += size; }
    void PictureStored(const PictureOutcome& outcome) override {
        {
            std::lock_guard lock(noting_);
            written[outcome.index] = outcome.written;
        }
        Note("stored " + std::to_string(outcome.index) + " " + outcome.path.bytes);
        if (onStored) onStored(outcome);
    }
    void TurnEnded(int index) override {
        Note("ended " + std::to_string(index));
        if (onEnded) onEnded(index);
    }

private:
    // With its own writer the job tells its outcomes from the writer's thread.
    void Note(std::string line) {
        std::lock_guard lock(noting_);
        trace.push_back(std::move(line));
    }

    size_t modesAsked_ = 0;
    std::mutex noting_;
};

class DownloadJobTest : public ::testing::Test {
protected:
    // Serves `count` pictures, picture k of k bytes, and gives their addresses.
    std::vector<Text> Pictures(int count) {
        std::vector<Text> addresses;
        for (int k = 1; k <= count; ++k) {
            const std::string path = "/" + std::to_string(k) + ".jpg";
            server_.Route(path, Reply::Make("HTTP/1.1 200 OK", {}, std::string(static_cast<size_t>(k), 'a')));
            addresses.push_back(server_.Url(path));
        }
        return addresses;
    }
    Text Folder(const char* name) {
        const std::filesystem::path folder = temp_.path() / name;
        std::filesystem::create_directory(folder);
        return folder.string();
    }
    void Run(Script& script, int inFlight = 1) {
        DownloadSettings settings;
        settings.picturesInFlight = inFlight;
        DownloadJob(settings, script, script).Run();
    }

    TestHttpServer server_;
    TempDir temp_;
};

// One picture at a time: every turn asks the count, the mode, the mode's
// folder and the address, then the mode again for the next step; its end is
// told after the picture was stored, and a count passed ends the job.
TEST_F(DownloadJobTest, EachTurnAsksInTheOrderOfTheSteps) {
    Script script;
    script.addresses = Pictures(2);
    script.count = 2;
    script.modes = {DownloadMode::Normal};
    script.folder = Folder("f");
    Run(script);
    const std::string one = script.folder + "/1.jpg", two = script.folder + "/2.jpg";
    const std::vector<std::string> expected = {
        "count",     "began 1",         "mode",  "folder",  "address 1", "stored 1 " + one,
        "mode",      "ended 1",         "count", "began 2", "mode",      "folder",
        "address 2", "stored 2 " + two, "mode",  "ended 2", "count",
    };
    EXPECT_EQ(script.trace, expected);
    EXPECT_EQ(test::ReadFileBytes(one), "a");
    EXPECT_EQ(test::ReadFileBytes(two), "aa");
    EXPECT_EQ(script.bytes[1], 1u);
    EXPECT_EQ(script.bytes[2], 2u);
}

// The mode is asked before each of its steps: a change between them stores
// the picture by both modes; a turn with no folder or no mode that stores
// still ends with its line. An empty folder text names no folder, in either
// mode: joined with "/1.jpg" it would be the file system's root.
TEST_F(DownloadJobTest, EveryStepTestsTheModeOfItsMoment) {
    struct Case {
        const char* what;
        std::vector<DownloadMode> modes;
        bool foldersNamed;                // the box and the new folder; else both empty
        std::vector<std::string> stored;  // folder names, in order
    };
    const Case cases[] = {
        {"normal, then new folder", {DownloadMode::Normal, DownloadMode::NewFolder}, true, {"box", "new"}},
        {"new folder, then normal", {DownloadMode::NewFolder, DownloadMode::Normal}, true, {}},
        {"new folder throughout", {DownloadMode::NewFolder}, true, {"new"}},
        {"normal without a folder", {DownloadMode::Normal}, false, {}},
        {"new folder without a folder", {DownloadMode::NewFolder}, false, {}},
        {"root", {DownloadMode::Root}, true, {}},
        {"unset", {DownloadMode::Unset}, true, {}},
    };
    const std::vector<Text> addresses = Pictures(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script script;
        script.addresses = addresses;
        script.count = 1;
        script.modes = c.modes;
        const Text box = Folder("box"), created = Folder("new");
        script.folder = c.foldersNamed ? box : Text();
        script.newFolder = c.foldersNamed ? created : Text();
        Run(script);
        std::vector<std::string> stored;
        for (const std::string& line : script.Traced({"stored "})) {
            if (line == "stored 1 " + box + "/1.jpg")
                stored.push_back("box");
            else if (line == "stored 1 " + created + "/1.jpg")
                stored.push_back("new");
            else
                stored.push_back(line);
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(script.trace.back(), "count");
        EXPECT_NE(std::find(script.trace.begin(), script.trace.end(), "ended 1"), script.trace.end());
        std::filesystem::remove_all(box);
        std::filesystem::remove_all(created);
    }
}

// A fetch that brings no byte still makes the empty file where none was, but
// a picture stored before stays: running the download again while offline
// must not wipe it. Whatever body the server sends replaces it.
TEST_F(DownloadJobTest, AFetchThatBringsNothingKeepsTheFileThere) {
    server_.Route("/empty", Reply::Make("HTTP/1.1 200 OK", {}, ""));
    server_.Route("/closed", Reply::Raw(""));
    server_.Route("/missing", Reply::Make("HTTP/1.1 404 Not Found", {}, "nf"));
    server_.Route("/new", Reply::Make("HTTP/1.1 200 OK", {}, "new"));
    const Text refused = [] {
        TestHttpServer gone;  // its port is closed again once it is gone
        return gone.Url("/1.jpg");
    }();
    struct Case {
        const char* what;
        Text address;
        std::optional<std::string> before;  // the file there before the run
        std::string after;
        std::string kept;  // the outcome's reason the earlier file stayed, up to its first "("
    };
    const Case cases[] = {
        {"no connection, no file", refused, std::nullopt, "", ""},
        {"no connection", refused, "old", "old", "no bytes came "},
        {"relative address", "1.jpg", "old", "old", "no bytes came "},
        {"closed without an answer", server_.Url("/closed"), "old", "old", "no bytes came "},
        {"empty answer", server_.Url("/empty"), "old", "old", "no bytes came"},
        {"empty file before, empty answer", server_.Url("/empty"), "", "", ""},
        {"an error page's body", server_.Url("/missing"), "old", "nf", ""},
        {"a picture", server_.Url("/new"), "old", "new", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script script;
        script.addresses = {c.address};
        script.count = 1;
        script.modes = {DownloadMode::Normal};
        script.folder = Folder(c.what);
        const std::filesystem::path file = std::filesystem::path(script.folder) / "1.jpg";
        if (c.before) test::WriteFileBytes(file, *c.before);
        std::string kept = "(not told)";
        script.onStored = [&kept](const PictureOutcome& outcome) {
            kept = outcome.earlierKept.substr(0, outcome.earlierKept.find('('));
        };
        Run(script);
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(test::ReadFileBytes(file), c.after);
        EXPECT_EQ(kept, c.kept);
    }
}

// The count is read afresh at every turn: fewer pictures end the run once it
// passes them, more carry it on; a stop ends it after the picture being
// stored, before that turn's end is told.
TEST_F(DownloadJobTest, ANewCountOrAStopChangesTheRestOfTheRun) {
    struct Case {
        const char* what;
        std::function<void(Script&, int)> atEnd;
        std::vector<std::string> ended;
    };
    const Case cases[] = {
        {"fewer",
         [](Script& s, int index) {
             if (index == 1) s.count = 2;
         },
         {"ended 1", "ended 2"}},
        {"more",
         [](Script& s, int index) {
             if (index == 3) s.count = 4;
         },
         {"ended 1", "ended 2", "ended 3", "ended 4"}},
        {"stopped",
         [](Script& s, int index) {
             if (index == 2) s.stopped = true;
         },
         {"ended 1", "ended 2"}},
    };
    const std::vector<Text> addresses = Pictures(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script script;
        script.addresses = addresses;
        script.count = 3;
        script.modes = {DownloadMode::Normal};
        script.folder = Folder(c.what);
        script.onEnded = [&script, &c](int index) { c.atEnd(script, index); };
        Run(script, 3);
        EXPECT_EQ(script.Traced({"ended "}), c.ended);
    }
}

// Pictures held at the server while their turn is due: the transfers that
// come free start the later pictures, well past the number in flight, up to
// the look-ahead (four held per picture in flight), but never more transfers
// at once than that number. Files and turn ends still follow the page, and a
// picture whose address changed before its turn is fetched again from there.
TEST_F(DownloadJobTest, FreedTransfersStartPicturesBeyondTheNumberInFlight) {
    struct Case {
        const char* what;
        int inFlight;
        std::set<int> held;       // answered only once the run has been looked at
        std::set<int> requested;  // the pictures asked for meanwhile, and no others
    };
    const Case cases[] = {
        {"one held, 2 in flight: 7 more held behind it", 2, {1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"one held, 3 in flight: 11 more", 3, {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"two held, 2 in flight: no transfer is free", 2, {1, 2}, {1, 2}},
        {"the third held, 2 in flight", 2, {3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    constexpr int kCount = 14;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHttpServer server;
        Gate gate;
        Script script;
        for (int k = 1; k <= kCount; ++k) {
            const std::string path = "/" + std::to_string(k) + ".jpg";
            const std::string body(static_cast<size_t>(k), 'a');
            if (c.held.count(k) != 0) {
                server.Route(path, [wait = gate.Waiter(), body](const ReceivedRequest&) {
                    wait();
                    return Reply::Make("HTTP/1.1 200 OK", {}, body);
                });
            } else {
                server.Route(path, Reply::Make("HTTP/1.1 200 OK", {}, body));
            }
            script.addresses.push_back(server.Url(path));
        }
        // Picture 8 has moved by the end of the first held picture's turn,
        // after it may have been fetched ahead.
        server.Route("/moved/8.jpg", Reply::Make("HTTP/1.1 200 OK", {}, "moved"));
        script.onEnded = [&script, &server, first = *c.held.begin()](int index) {
            if (index == first) script.addresses[7] = server.Url("/moved/8.jpg");
        };
        script.count = kCount;
        script.modes = {DownloadMode::Normal};
        script.folder = Folder(c.what);

        std::set<std::string> requested;
        std::thread opener([&] {
            // Waits for the pictures that ought to be asked for, then a while
            // longer for one that ought not to; the turn of the first picture
            // held cannot end meanwhile.
            (void)server.WaitForRequests(c.requested.size(), std::chrono::seconds(10));
            (void)server.WaitForRequests(c.requested.size() + 1, std::chrono::milliseconds(300));
            for (const ReceivedRequest& request : server.Requests()) requested.insert(request.path);
            gate.Open();
        });
        Run(script, c.inFlight);
        opener.join();

        std::set<std::string> expected;
        for (int k : c.requested) expected.insert("/" + std::to_string(k) + ".jpg");
        EXPECT_EQ(requested, expected);
        const std::vector<std::string> order = script.Traced({"stored ", "ended "});
        std::vector<std::string> inOrder;
        for (int k = 1; k <= kCount; ++k) {
            inOrder.push_back("stored " + std::to_string(k) + " " + script.folder + "/" + std::to_string(k) + ".jpg");
            inOrder.push_back("ended " + std::to_string(k));
        }
        EXPECT_EQ(order, inOrder);
        for (int k = 1; k <= kCount; ++k) {
            const std::string file = script.folder + "/" + std::to_string(k) + ".jpg";
            EXPECT_EQ(test::ReadFileBytes(file), k == 8 ? "moved" : std::string(static_cast<size_t>(k), 'a')) << k;
        }
        std::size_t moved = 0;
        for (const ReceivedRequest& request : server.Requests()) moved += request.path == "/moved/8.jpg";
        EXPECT_EQ(moved, 1u);
    }
}

constexpr std::size_t kLargePicture = 16u << 20;

// A picture of kLargePicture bytes 'b', made as it is sent; with `cutAt`,
// the connection ends after that many bytes once `wait` returns.
Reply Large(std::optional<std::size_t> cutAt = std::nullopt, std::function<void()> wait = {}) {
    Reply large;
    large.headers = {"Content-Length: " + std::to_string(kLargePicture)};
    large.stream = [cutAt, wait](const Reply::Send& send, const Reply::Pause&) {
        const std::string block(64 * 1024, 'b');
        const std::size_t end = cutAt.value_or(kLargePicture);
        for (std::size_t sent = 0; sent < end && send(block); sent += block.size()) {
        }
        if (wait) wait();
    };
    return large;
}

// Counts the bytes of the pictures after picture 1 kept before its turn
// ended: what the pictures ahead of the turn staged on the disk.
class Staging : public Script {
public:
    std::atomic<std::uint64_t> ahead{0};
    void BytesArrived(int index, std::size_t size) override {
        if (index > 1 && !firstEnded_) ahead += size;
    }
    void TurnEnded(int index) override {
        firstEnded_ = true;
        Script::TurnEnded(index);
    }

private:
    bool firstEnded_ = false;
};

// Behind a picture 1 that does not come, large pictures stage about the
// look-ahead's bytes on the disk, not as many as the transfers could carry:
// the transfers already coming wait as well as those not yet begun.
TEST_F(DownloadJobTest, PicturesAheadOfAHeldTurnStageAboutTheBoundInBytes) {
    constexpr std::uint64_t kBound = PicturesInFlight::kHeldBytesCap;
    constexpr int kCount = 20;
    Gate gate;
    TestHttpServer server;
    server.Route("/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, "first");
    });
    Staging script;
    script.addresses.push_back(server.Url("/1.jpg"));
    for (int k = 2; k <= kCount; ++k) {
        const std::string path = "/" + std::to_string(k) + ".jpg";
        server.Route(path, Large());
        script.addresses.push_back(server.Url(path));
    }
    script.count = kCount;
    script.modes = {DownloadMode::Normal};
    script.folder = Folder("staging");
    script.onEnded = [&script](int index) { script.stopped = index == 1; };

    std::uint64_t staged = 0;
    std::thread opener([&] {
        // Picture 1 comes once no more bytes arrive for a while, or once the
        // later ones have staged twice the bound, which is too much.
        std::uint64_t seen = 0;
        do {
            seen = script.ahead;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } while (script.ahead != seen && script.ahead < 2 * kBound);
        staged = script.ahead;
        gate.Open();
    });
    Run(script, platform::kMostPicturesInFlight);
    opener.join();

    EXPECT_GT(staged, 0u);
    EXPECT_LT(staged, 2 * kBound);
    EXPECT_LT(script.ahead, 2 * kBound);
    EXPECT_EQ(test::ReadFileBytes(script.folder + "/1.jpg"), "first");
}

// A server may end a connection whose transfer waits, held back ahead of the
// turn: that costs the picture nothing, it is fetched again although the
// rules allow no new attempt.
TEST_F(DownloadJobTest, APictureWhoseConnectionEndsWhileHeldBackIsFetchedAgain) {
    constexpr int kCount = 7;  // pictures 3 to 7 stage more than the bound
    Gate gate;
    TestHttpServer server;
    server.Route("/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, "first");
    });
    // Picture 2's first answer stops after 1 MiB and ends once picture 1 comes.
    auto asked = std::make_shared<std::atomic<int>>(0);
    server.Route("/2.jpg", [asked, cut = Large(std::size_t{1} << 20, gate.Waiter()), whole = Large()](
                               const ReceivedRequest&) { return asked->fetch_add(1) == 0 ? cut : whole; });
    Staging script;
    for (int k = 1; k <= kCount; ++k) {
        const std::string path = "/" + std::to_string(k) + ".jpg";
        if (k > 2) server.Route(path, Large());
        script.addresses.push_back(server.Url(path));
    }
    script.count = kCount;
    script.modes = {DownloadMode::Normal};
    script.folder = Folder("ended while held");
    script.onEnded = [&script](int index) { script.stopped = index == 2; };

    std::thread opener([&] {
        // Once the bound is reached every transfer ahead is held, picture 2's
        // among them; bounded, so that a fault cannot leave this thread waiting.
        for (int slice = 0; slice < 3000 && script.ahead < PicturesInFlight::kHeldBytesCap; ++slice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        gate.Open();
    });
    Run(script, platform::kMostPicturesInFlight);
    opener.join();

    EXPECT_EQ(test::ReadFileBytes(script.folder + "/1.jpg"), "first");
    EXPECT_TRUE(test::ReadFileBytes(script.folder + "/2.jpg") == std::string(kLargePicture, 'b'));
    EXPECT_EQ(asked->load(), 2);
}

// ardelon-get's way: the files are named on the job's own writer while later
// pictures come. They are named and told in page order; a file that cannot
// be named is told for its own picture; and a slow disk keeps what waits for
// the writer within its bounds.
TEST_F(DownloadJobTest, WithItsOwnWriterFilesAndOutcomesKeepThePageOrderWithinTheBounds) {
    constexpr int kCount = 12;
    Script script;
    script.addresses = Pictures(kCount);
    script.count = kCount;
    script.modes = {DownloadMode::Normal};
    script.folder = Folder("own writer");
    // A folder where picture 5's file would go: it cannot be named.
    std::filesystem::create_directory(std::filesystem::path(script.folder) / "5.jpg");
    std::uint64_t mostBytes = 0;  // the writer's own until the job has run
    std::size_t mostTasks = 0;
    DownloadSettings settings;
    settings.picturesInFlight = 4;
    settings.ownWriter = true;
    settings.writerBounds = {20, 64};
    settings.beforeEachWrite = [&](std::uint64_t held, std::size_t tasks) {
        mostBytes = std::max(mostBytes, held);
        mostTasks = std::max(mostTasks, tasks);
        // A slow disk: the job goes on meanwhile until the queue is full.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };

    DownloadJob(settings, script, script).Run();

    std::vector<std::string> expected;
    for (int k = 1; k <= kCount; ++k) {
        expected.push_back("stored " + std::to_string(k) + " " + script.folder + "/" + std::to_string(k) + ".jpg");
        expected.push_back("ended " + std::to_string(k));
    }
    EXPECT_EQ(script.Traced({"stored", "ended"}), expected);
    for (int k = 1; k <= kCount; ++k) {
        SCOPED_TRACE(k);
        const std::filesystem::path file = std::filesystem::path(script.folder) / (std::to_string(k) + ".jpg");
        if (k == 5) {
            EXPECT_EQ(script.written[k], platform::WriteResult::Failed);
            EXPECT_TRUE(std::filesystem::is_directory(file));
        } else {
            EXPECT_EQ(script.written[k], platform::WriteResult::Stored);
            EXPECT_EQ(test::ReadFileBytes(file), std::string(static_cast<std::size_t>(k), 'a'));
        }
    }
    // Picture k's bytes (k of them) wait for the disk within the bound.
    EXPECT_LE(mostBytes, 20u);
    EXPECT_GT(mostTasks, 1u);  // the job went on while the disk was slow
}

// Opens the writer's disk once the job has seen its stop, so that the stop
// is seen while the disk is shut; tells when picture 1's first bytes were
// handed to the writer.
class StopOnHeldDisk : public Script {
public:
    StopOnHeldDisk(std::function<void()> openDisk, std::function<void()> firstBytesCame)
        : openDisk_(std::move(openDisk)), firstBytesCame_(std::move(firstBytesCame)) {}
    bool Stopped() override {
        const bool stop = Script::Stopped();
        if (stop) openDisk_();
        return stop;
    }
    void BytesArrived(int index, std::size_t size) override {
        Script::BytesArrived(index, size);
        firstBytesCame_();
    }

private:
    const std::function<void()> openDisk_;
    const std::function<void()> firstBytesCame_;
};

// The writer's disk does not answer its first task (picture 1's first
// bytes), so the queue cannot take the next ones; a stop comes then. The
// picture whose turn it is keeps what was handed over as its ".part" file
// (under the rule), nothing is named or told after the stop, and the run
// ends there instead of fetching on.
TEST_F(DownloadJobTest, AStopWhileTheWritersQueueIsFullKeepsThePartAndNamesNothing) {
    struct Case {
        const char* what;
        FileWriter::Bounds bounds;
        bool keepParts;
        std::vector<std::string> files;  // in the folder after the run
    };
    const Case cases[] = {
        {"full by bytes", {1, 1024}, true, {"1.jpg.part"}},
        {"full by tasks", {std::uint64_t{1} << 40, 1}, true, {"1.jpg.part"}},
        {"without the rule to keep parts", {1, 1024}, false, {}},
    };
    // Picture 1 large, the ones after it small.
    const std::vector<Text> addresses = Pictures(3);
    server_.Route("/1.jpg", Large());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate disk;
        Gate firstBytes;
        StopOnHeldDisk script(disk.Opener(), firstBytes.Opener());
        script.addresses = addresses;
        script.count = static_cast<int>(addresses.size());
        script.modes = {DownloadMode::Normal};
        script.folder = Folder(c.what);
        DownloadSettings settings;
        settings.picturesInFlight = 1;
        settings.ownWriter = true;
        settings.writerBounds = c.bounds;
        settings.beforeEachWrite = [wait = disk.Waiter()](std::uint64_t, std::size_t) { wait(); };
        settings.rules.keepPartsOnStop = [keep = c.keepParts] { return keep; };
        std::thread stopper([&script, wait = firstBytes.Waiter()] {
            wait();
            script.stopped = true;
        });

        DownloadJob(settings, script, script).Run();
        firstBytes.Open();  // should no bytes have come
        stopper.join();

        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(script.folder)) {
            files.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(files, c.files);
        if (c.keepParts) {
            const std::size_t handed = script.bytes[1];
            EXPECT_GT(handed, 0u);
            EXPECT_LT(handed, kLargePicture);
            const std::string part = test::ReadFileBytes(std::filesystem::path(script.folder) / "1.jpg.part");
            EXPECT_EQ(part.size(), handed);
            EXPECT_EQ(part.find_first_not_of('b'), std::string::npos);
        }
        EXPECT_EQ(script.Traced({"began", "stored", "ended"}), std::vector<std::string>{"began 1"});
    }
}

// Tells when picture 1 has come whole.
class StopOnHeldDiskWhenWhole : public StopOnHeldDisk {
public:
    StopOnHeldDiskWhenWhole(std::function<void()> openDisk, std::function<void()> whole)
        : StopOnHeldDisk(std::move(openDisk), [] {}), whole_(std::move(whole)) {}
    void BytesArrived(int index, std::size_t size) override {
        StopOnHeldDisk::BytesArrived(index, size);
        if (index == 1 && bytes[1] == kLargePicture) whole_();
    }

private:
    const std::function<void()> whole_;
};

// Picture 1 comes whole while the writer's disk does not answer, and the
// queue has room for all of it, so its turn waits for its writes rather
// than for room; a stop then ends that wait, and the run ends with the
// part kept once the disk moves. Without the stop seen the disk never
// opens: the bound only keeps a failing run from hanging the suite.
TEST_F(DownloadJobTest, AStopWhileATurnWaitsForItsWritesEndsTheRun) {
    Gate disk;
    Gate whole;
    StopOnHeldDiskWhenWhole script(disk.Opener(), whole.Opener());
    // Picture 1 large, the ones after it small.
    script.addresses = Pictures(3);
    server_.Route("/1.jpg", Large());
    script.count = 3;
    script.modes = {DownloadMode::Normal};
    script.folder = Folder("waits for its writes");
    DownloadSettings settings;
    settings.picturesInFlight = 1;
    settings.ownWriter = true;
    settings.writerBounds = {std::uint64_t{1} << 40, std::size_t{1} << 20};
    settings.beforeEachWrite = [wait = disk.Waiter()](std::uint64_t, std::size_t) { wait(); };
    settings.rules.keepPartsOnStop = [] { return true; };
    std::thread stopper([&script, wait = whole.Waiter()] {
        wait();
        script.stopped = true;
    });
    std::promise<void> ended;
    std::future<void> runEnded = ended.get_future();
    std::thread job([&] {
        DownloadJob(settings, script, script).Run();
        ended.set_value();
    });

    const bool endedByItself = runEnded.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    disk.Open();
    whole.Open();
    job.join();
    stopper.join();

    EXPECT_TRUE(endedByItself);
    const std::filesystem::path part = std::filesystem::path(script.folder) / "1.jpg.part";
    const std::string kept = test::ReadFileBytes(part);
    EXPECT_EQ(kept.size(), kLargePicture);
    EXPECT_EQ(kept.find_first_not_of('b'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(script.folder) / "1.jpg"));
    EXPECT_EQ(script.Traced({"began", "stored", "ended"}), std::vector<std::string>{"began 1"});
}

}  // namespace
}  // namespace ardelon

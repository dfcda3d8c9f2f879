// SPDX-License-Identifier: MIT
// What an endless picture can make ardelon-get spend: the file stops at the
// size cap, memory stays a few buffers whatever the body's size, and a
// program ended mid-transfer leaves nothing in the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/PeakMemory.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

extern char** environ;

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// The endless body: this block over and over.
const std::string& Block() {
    static const std::string block = PictureBytes(5, 1 << 20);
    return block;
}

// An endless picture body without a length; `sent` counts what went out.
Reply EndlessPicture(std::atomic<std::uint64_t>* sent = nullptr) {
    Reply reply;
    reply.headers = {"Content-Type: image/jpeg"};
    reply.stream = [sent](const Reply::Send& send, const Reply::Pause&) {
        while (send(Block())) {
            if (sent) *sent += Block().size();
        }
    };
    return reply;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// --max-filesize in bytes or with a unit: 1.jpg holds exactly the first
// SIZE bytes of the endless body, counts as broken off (exit 1), and the
// program's peak memory stays far below what it stored.
TEST(PictureBounds, AnEndlessPictureStopsAtTheSizeCap) {
    struct Case {
        const char* option;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"--max-filesize=1000", 1000},
        {"--max-filesize=3k", 3 * 1024},
        {"--max-filesize=5M", 5u << 20},
        {"--max-filesize=96M", 96u << 20},
    };
    TestHttpServer server;
    server.Route("/endless.jpg", EndlessPicture());
    server.Route("/album", Reply::Page(AlbumPage({server.Url("/endless.jpg")})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TempDir folder;
        const ProgramRun run = RunProgram(ARDELON_GET_PATH, {c.option, server.Url("/album"), folder.str()});
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_NE(run.err.find("broken off after " + std::to_string(c.size) + " bytes"), std::string::npos) << run.err;
        const fs::path file = folder.path() / "1.jpg";
        ASSERT_EQ(fs::file_size(file), c.size);
        const std::string stored = ReadFileBytes(file);
        bool same = true;
        for (std::uint64_t at = 0; at < c.size && same; at += Block().size())
            same = stored.compare(at, Block().size(), Block(), 0,
                                  std::min<std::uint64_t>(Block().size(), c.size - at)) == 0;
        EXPECT_TRUE(same);
        EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"1.jpg"});
    }
    const std::size_t peak = PeakChildMemory();
    EXPECT_LT(peak, MemoryBound(32u << 20)) << peak;
}

// Killed while a picture streams in, at the start of the body and after many
// MiB of it: the folder holds nothing, neither 1.jpg nor a temporary file.
TEST(PictureBounds, AProgramKilledMidTransferLeavesNothingBehind) {
    for (std::uint64_t after : {std::uint64_t{1} << 20, std::uint64_t{64} << 20}) {
        SCOPED_TRACE(after);
        std::atomic<std::uint64_t> sent{0};
        TestHttpServer server;
        server.Route("/endless.jpg", EndlessPicture(&sent));
        server.Route("/album", Reply::Page(AlbumPage({server.Url("/endless.jpg")})));
        TempDir folder;

        std::vector<std::string> args = {ARDELON_GET_PATH, server.Url("/album"), folder.str()};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sent < after && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(sent.load(), after);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace ardelon::test

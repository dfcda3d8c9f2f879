// SPDX-License-Identifier: MIT
// The file writer of a download job: its steps run in the order they were
// handed over, each with its own file, and what waits stays within its
// bounds: a full queue holds the one who hands over back until a stop.
#include "album/FileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/FileStore.h"
#include "tests/support/Gate.h"
#include "tests/support/TempDir.h"

namespace ardelon {
namespace {

using test::Gate;
using test::TempDir;

TEST(FileWriterTest, StepsRunInOrderEachWithItsOwnFileAlsoThoseLeftAtTheEnd) {
    TempDir temp;
    std::vector<int> ran;  // the writer's own until the writer has gone
    {
        FileWriter writer(FileWriter::Bounds{1u << 20, 8});
        for (int k = 1; k <= 40; ++k) {
            const std::string name = std::to_string(k) + ".jpg";
            auto file = std::make_unique<platform::StagedFile>((temp.path() / name).string());
            const std::string body(static_cast<std::size_t>(k), 'a');
            ASSERT_TRUE(file->Write(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
            ASSERT_TRUE(writer.AwaitRoom(body.size(), [] { return false; }));
            writer.Put(std::move(file), body.size(), [&ran, k](FileWriter::File& staged) {
                ran.push_back(k);
                EXPECT_EQ(staged->Commit(), platform::WriteResult::Stored);
            });
        }
        // No Drain: the writer runs what waits before it goes.
    }
    std::vector<int> expected(40);
    for (int k = 1; k <= 40; ++k) expected[static_cast<std::size_t>(k - 1)] = k;
    EXPECT_EQ(ran, expected);
    for (int k = 1; k <= 40; ++k) {
        EXPECT_EQ(test::ReadFileBytes(temp.path() / (std::to_string(k) + ".jpg")),
                  std::string(static_cast<std::size_t>(k), 'a'));
    }
}

// The first step is held, as on a disk that does not answer: the steps that
// fit are taken, the next one waits, and a stop ends its wait with nothing
// taken. What the writer saw waiting never passed the bounds.
TEST(FileWriterTest, AFullQueueHoldsTheNextStepBackUntilAStop) {
    struct Case {
        const char* what;
        FileWriter::Bounds bounds;
        std::vector<std::uint64_t> bytes;  // of each step handed over
        std::size_t taken;                 // of them, before one has to wait
    };
    const Case cases[] = {
        {"bounded by bytes", {100, 8}, {40, 40, 40}, 2},
        {"bounded by steps", {1000, 2}, {1, 1, 1}, 2},
        {"one step alone fits however large", {10, 8}, {50, 1}, 1},
        {"bytes up to the bound fit", {100, 8}, {60, 40, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate disk;
        std::uint64_t mostBytes = 0;  // the writer's own until it has gone
        std::size_t mostSteps = 0;
        int asked = 0;
        std::size_t taken = 0;
        {
            FileWriter writer(c.bounds, [&](std::uint64_t held, std::size_t steps) {
                mostBytes = std::max(mostBytes, held);
                mostSteps = std::max(mostSteps, steps);
                disk.Wait();
            });
            for (const std::uint64_t bytes : c.bytes) {
                if (!writer.AwaitRoom(bytes, [&asked] { return ++asked > 0; })) break;
                writer.Put(nullptr, bytes, [](FileWriter::File&) {});
                ++taken;
            }
            EXPECT_EQ(taken, c.taken);
            EXPECT_EQ(asked, 1);  // asked once it had to wait, and stopped then
            disk.Open();
            writer.Drain();
        }
        EXPECT_LE(mostSteps, c.bounds.steps);
        if (c.taken > 1) {
            EXPECT_LE(mostBytes, c.bounds.bytes);
        }
    }
}

}  // namespace
}  // namespace ardelon

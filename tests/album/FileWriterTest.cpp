// SPDX-License-Identifier: MIT
// The file writer of a download job: its files are written and named in the
// order they were handed over, tell their failures as files written here
// would, and what waits stays within its bounds: a full queue holds the one
// who hands over back until a stop.
#include "album/FileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/FileStore.h"
#include "tests/support/Gate.h"
#include "tests/support/TempDir.h"

namespace ardelon {
namespace {

using test::Gate;
using test::TempDir;

TEST(FileWriterTest, FilesAreWrittenAndNamedInOrderAlsoThoseLeftAtTheEnd) {
    TempDir temp;
    std::vector<int> named;  // the writer's own until the writer has gone
    {
        FileWriter writer(FileWriter::Bounds{1u << 20, 16});
        for (int k = 1; k <= 40; ++k) {
            const std::string name = std::to_string(k) + ".jpg";
            std::unique_ptr<PictureFile> file = writer.Stage(
                platform::EntryOfPath(platform::SystemPath{(temp.path() / name).string()}), [] { return false; });
            // In two writes, the second of them larger than the first.
            const std::string body(static_cast<std::size_t>(k), 'a');
            ASSERT_TRUE(file->Write(reinterpret_cast<const unsigned char*>(body.data()), 1));
            ASSERT_TRUE(file->Write(reinterpret_cast<const unsigned char*>(body.data()) + 1, body.size() - 1));
            ASSERT_TRUE(writer.AwaitRoom(0, [] { return false; }));
            writer.Put(std::move(file), [&named, k](platform::StagedFile* staged) {
                named.push_back(k);
                EXPECT_EQ(staged->Commit(), platform::WriteResult::Stored);
            });
        }
        // No Drain: the writer runs what waits before it goes.
    }
    std::vector<int> expected(40);
    for (int k = 1; k <= 40; ++k) expected[static_cast<std::size_t>(k - 1)] = k;
    EXPECT_EQ(named, expected);
    for (int k = 1; k <= 40; ++k) {
        EXPECT_EQ(test::ReadFileBytes(temp.path() / (std::to_string(k) + ".jpg")),
                  std::string(static_cast<std::size_t>(k), 'a'));
    }
}

// A file of the writer answers as a file written here would, once its
// writes are done: one that cannot be made is not usable, names nothing, and
// leaves nothing behind; the same goes for a file named where a folder is.
TEST(FileWriterTest, AFileOfTheWriterTellsItsFailureAsAStagedFileWould) {
    TempDir temp;
    std::filesystem::create_directory(temp.path() / "taken.jpg");
    struct Case {
        const char* what;
        std::string path;  // the file's, in the temporary folder
        bool usable;
    };
    const Case cases[] = {
        {"in a folder that is not there", "missing/1.jpg", false},
        {"named where a folder is", "taken.jpg", true},
    };
    FileWriter writer(FileWriter::Bounds{1u << 20, 16});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::FolderEntry target =
            platform::EntryOfPath(platform::SystemPath{(temp.path() / c.path).string()});
        std::unique_ptr<PictureFile> file = writer.Stage(target, [] { return false; });
        const unsigned char byte = 'x';
        (void)file->Write(&byte, 1);
        EXPECT_EQ(file->Usable(), c.usable);
        EXPECT_EQ(file->CommitAs(target), platform::WriteResult::Failed);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

// The first task is held, as on a disk that does not answer: the tasks that
// fit are taken, the next one waits, and a stop ends its wait with nothing
// taken. What the writer saw waiting never passed the bounds.
TEST(FileWriterTest, AFullQueueHoldsTheNextTaskBackUntilAStop) {
    struct Case {
        const char* what;
        FileWriter::Bounds bounds;
        std::vector<std::uint64_t> bytes;  // of each task handed over
        std::size_t taken;                 // of them, before one has to wait
    };
    const Case cases[] = {
        {"bounded by bytes", {100, 8}, {40, 40, 40}, 2},
        {"bounded by tasks", {1000, 2}, {1, 1, 1}, 2},
        {"one step alone fits however large", {10, 8}, {50, 1}, 1},
        {"bytes up to the bound fit", {100, 8}, {60, 40, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate disk;
        std::uint64_t mostBytes = 0;  // the writer's own until it has gone
        std::size_t mostTasks = 0;
        int asked = 0;
        std::size_t taken = 0;
        {
            FileWriter writer(c.bounds, [&, wait = disk.Waiter()](std::uint64_t held, std::size_t tasks) {
                mostBytes = std::max(mostBytes, held);
                mostTasks = std::max(mostTasks, tasks);
                wait();
            });
            for (const std::uint64_t bytes : c.bytes) {
                if (!writer.AwaitRoom(bytes, [&asked] { return ++asked > 0; })) break;
                (void)writer.Enqueue(bytes, [] {});
                ++taken;
            }
            EXPECT_EQ(taken, c.taken);
            EXPECT_EQ(asked, 1);  // asked once it had to wait, and stopped then
            disk.Open();
            writer.Drain();
        }
        EXPECT_LE(mostTasks, c.bounds.tasks);
        if (c.taken > 1) {
            EXPECT_LE(mostBytes, c.bounds.bytes);
        }
    }
}

// The job waits for one thing at a time while the writer runs on: it goes on
// once that holds, though a later task is still held (as on a disk that
// stalls), and does not go on before. With no stop to ask, a wait that is
// never woken would not end.
TEST(FileWriterTest, AWaitEndsOnceWhatItWaitsForHoldsWhileLaterTasksAreHeld) {
    enum class Wait { TaskDone, Room, Drained };
    struct Case {
        const char* what;
        Wait wait;
        std::size_t mostTasks;  // the bound on tasks waiting
        std::size_t handed;     // tasks handed over before the wait
        std::size_t held;       // the task the disk holds (handed: none)
        FileWriter::Task awaited;
        std::size_t ran;  // tasks run once the wait has ended
    };
    const Case cases[] = {
        {"the first task, the next one held", Wait::TaskDone, 16, 4, 1, 0, 1},
        {"a middle task, the one after it held", Wait::TaskDone, 16, 6, 3, 2, 3},
        {"the last task, none held", Wait::TaskDone, 16, 5, 5, 4, 5},
        {"room for one more, the next task held", Wait::Room, 3, 3, 1, 0, 1},
        {"room once two have run, the next held", Wait::Room, 2, 3, 2, 0, 2},
        {"every task run", Wait::Drained, 16, 7, 7, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate disk;
        std::size_t ran = 0;  // the writer's; read once the wait has ended, while the writer is held
        std::size_t ranAtWaitEnd = 0;
        {
            FileWriter writer(FileWriter::Bounds{1u << 20, c.mostTasks},
                              [&, wait = disk.Waiter()](std::uint64_t, std::size_t) {
                                  if (ran == c.held) wait();
                              });
            std::vector<FileWriter::Task> tasks;
            for (std::size_t k = 0; k < c.handed; ++k) {
                tasks.push_back(writer.Enqueue(0, [&ran] { ++ran; }));
            }
            bool ended = false;
            switch (c.wait) {
                case Wait::TaskDone:
                    ended = writer.AwaitDone(tasks[c.awaited]);
                    break;
                case Wait::Room:
                    ended = writer.AwaitRoom(0, [] { return false; });
                    break;
                case Wait::Drained:
                    ended = writer.Drain();
                    break;
            }
            EXPECT_TRUE(ended);
            // What ran before the wait ended, the held task not among it.
            ranAtWaitEnd = ran;
            disk.Open();
            writer.Drain();
        }
        EXPECT_EQ(ranAtWaitEnd, c.ran);
        EXPECT_EQ(ran, c.handed);
    }
}

}  // namespace
}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "album/PictureFile.h"
#include "platform/system/FolderHandle.h"

namespace ardelon {

// Does the file work of a download job on a thread of its own: the pictures'
// files made and written as their bytes come, then named, and each turn's
// outcome told, one task after another in the order they were handed over,
// so that the job's transfers go on while the disk works. What waits is
// bounded in tasks and in the bytes they hold in memory: a job that hands
// over more waits for room, and so holds its transfers back instead of
// growing. Tasks are handed over from the job's thread.
class FileWriter {
public:
    struct Bounds {
        std::uint64_t bytes = 4u << 20;
        std::size_t tasks = 1024;
    };
    // Told on the writer's thread before each task runs, with what waits
    // then (that task included): a test's slow disk.
    using BeforeEach = std::function<void(std::uint64_t heldBytes, std::size_t tasks)>;
    // A turn's end: it gets the staged file to name (null when none).
    using Step = std::function<void(platform::StagedFile* file)>;
    using Task = std::uint64_t;

    explicit FileWriter(Bounds bounds, BeforeEach beforeEach = {});
    // Runs what waits, then ends its thread.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // A picture file in the folder of `target` that this writer makes and
    // writes. A write waits for room, asking `stopped` at least every
    // kStopCheck, and fails once it says true; Usable and CommitAs wait for
    // the tasks handed over, asking `stopped` alike: once it says true,
    // Usable tells what is known so far and CommitAs a failure, while the
    // tasks still run.
    std::unique_ptr<PictureFile> Stage(const platform::FolderEntry& target, std::function<bool()> stopped);
    // Waits until a task holding `bytes` fits. `stopped` is asked at least
    // every kStopCheck meanwhile; false once it says true.
    bool AwaitRoom(std::uint64_t bytes, const std::function<bool()>& stopped);
    // Runs `run` after every task handed over before; `bytes` is what it
    // holds until then. It never waits: AwaitRoom comes first.
    Task Enqueue(std::uint64_t bytes, std::function<void()> run);
    // Hands a turn's end over with the file it names (one of Stage's, or null).
    void Put(std::unique_ptr<PictureFile> file, Step step);
    // Waits until `task` has run; Drain until every task has. `stopped`,
    // when given, is asked at least every kStopCheck meanwhile; false once
    // it says true.
    bool AwaitDone(Task task, const std::function<bool()>& stopped = {});
    bool Drain(const std::function<bool()>& stopped = {});
    bool OnWriter() const { return std::this_thread::get_id() == thread_.get_id(); }

    static constexpr std::chrono::milliseconds kStopCheck{100};

private:
    struct Job {
        std::function<void()> run;
        std::uint64_t bytes;
    };
    bool Fits(std::uint64_t bytes) const;
    // Waits under `lock` until `done` holds; false once `stopped` says true first.
    bool AwaitUnless(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done,
                     const std::function<bool()>& stopped);
    // Under the lock, after a task ran: whether the one waiting can go on.
    bool AwaitedHolds() const { return awaited_ && (*awaited_)(); }
    void Work();

    const Bounds bounds_;
    const BeforeEach beforeEach_;
    std::mutex mutex_;
    // Two sides, each woken only for its own: the writer when work comes to
    // an idle queue or the writer closes, the job when what it waits for holds.
    std::condition_variable queued_;
    std::condition_variable progressed_;
    // What the job waits for, while it waits; only the job's thread waits.
    const std::function<bool()>* awaited_ = nullptr;
    std::deque<Job> waiting_;  // the front one runs while the writer is at it
    std::uint64_t heldBytes_ = 0;
    Task next_ = 0;  // the number of tasks handed over
    Task done_ = 0;  // the number of tasks run
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace ardelon

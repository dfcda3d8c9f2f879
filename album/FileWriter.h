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

#include "platform/system/FileStore.h"

namespace ardelon {

// Runs the ends of a download job's turns (naming a picture's file, then
// telling what came of it) on a thread of its own, one after another in the
// order they were handed over, so that the job's transfers go on while the
// disk works. What waits is bounded in steps and in the bytes their staged
// files hold unnamed: a job that hands over more waits for room, and so holds
// its transfers back instead of growing. Steps are handed over from one thread.
class FileWriter {
public:
    struct Bounds {
        std::uint64_t bytes = 16u << 20;
        std::size_t steps = 64;
    };
    // Told on the writer's thread before each step runs, with what waits
    // then (that step included): a test's slow disk.
    using BeforeEach = std::function<void(std::uint64_t heldBytes, std::size_t steps)>;
    // One step: it gets its file (null when it has none) to name or drop.
    using File = std::unique_ptr<platform::StagedFile>;
    using Step = std::function<void(File& file)>;

    explicit FileWriter(Bounds bounds, BeforeEach beforeEach = {});
    // Runs what waits, then ends its thread.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Waits until a step whose file holds `bytes` fits. `stopped` is
    // asked at least every kStopCheck meanwhile; false once it says true.
    bool AwaitRoom(std::uint64_t bytes, const std::function<bool()>& stopped);
    // Hands `step` over with its file of `bytes`, after AwaitRoom; it never waits.
    void Put(File file, std::uint64_t bytes, Step step);
    // Waits until every step handed over has run.
    void Drain();

    static constexpr std::chrono::milliseconds kStopCheck{100};

private:
    struct Job {
        File file;
        Step step;
        std::uint64_t bytes;
    };
    bool Fits(std::uint64_t bytes) const;
    void Work();

    const Bounds bounds_;
    const BeforeEach beforeEach_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;  // the front one runs while the writer is at it
    std::uint64_t heldBytes_ = 0;
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace ardelon

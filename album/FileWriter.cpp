// SPDX-License-Identifier: MIT
#include "album/FileWriter.h"

#include <utility>

namespace ardelon {

FileWriter::FileWriter(Bounds bounds, BeforeEach beforeEach)
    : bounds_(bounds), beforeEach_(std::move(beforeEach)), thread_([this] { Work(); }) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// One step alone always fits, however much its file holds.
bool FileWriter::Fits(std::uint64_t bytes) const {
    return waiting_.empty() || (waiting_.size() < bounds_.steps && heldBytes_ + bytes <= bounds_.bytes);
}

bool FileWriter::AwaitRoom(std::uint64_t bytes, const std::function<bool()>& stopped) {
    // On the job's thread.
    std::unique_lock lock(mutex_);
    while (!changed_.wait_for(lock, kStopCheck, [&] { return Fits(bytes); })) {
        lock.unlock();
        const bool stop = stopped();
        lock.lock();
        if (stop) return false;
    }
    return true;
}

void FileWriter::Put(File file, std::uint64_t bytes, Step step) {
    // On the job's thread.
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(Job{std::move(file), std::move(step), bytes});
        heldBytes_ += bytes;
    }
    changed_.notify_all();
}

void FileWriter::Drain() {
    // On the job's thread.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.empty(); });
}

void FileWriter::Work() {
    // On the writer's thread.
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        // Only this thread takes jobs away, so the front one stays put.
        Job& job = waiting_.front();
        const std::uint64_t heldBytes = heldBytes_;
        const std::size_t steps = waiting_.size();
        lock.unlock();
        if (beforeEach_) beforeEach_(heldBytes, steps);
        job.step(job.file);
        job.file.reset();
        lock.lock();
        heldBytes_ -= job.bytes;
        waiting_.pop_front();
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

}  // namespace ardelon

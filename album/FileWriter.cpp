// SPDX-License-Identifier: MIT
#include "album/FileWriter.h"

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace ardelon {
namespace {

// What a file of the writer holds; its staged file only the writer touches,
// and makes with the first task that needs it.
struct WrittenFile {
    explicit WrittenFile(const platform::FolderEntry& where) : target(where) {}
    platform::StagedFile& Made() {
        if (!file) {
            file.emplace(target);
            if (!file->Usable()) failed = true;
        }
        return *file;
    }
    const platform::FolderEntry target;
    std::optional<platform::StagedFile> file;
    std::atomic<bool> failed{false};
    platform::WriteResult committed = platform::WriteResult::Failed;
};

// A picture file whose every call becomes a task of the writer; a call that
// needs the file's answer waits for the tasks handed over before. Until the
// first of them the file has nothing that could have failed, so nobody waits.
class QueuedFile final : public PictureFile {
public:
    QueuedFile(FileWriter& writer, const platform::FolderEntry& target, std::function<bool()> stopped)
        : writer_(writer), stopped_(std::move(stopped)), state_(std::make_shared<WrittenFile>(target)) {}
    ~QueuedFile() override {
        if (!last_) return;
        if (writer_.OnWriter()) {
            state_->file.reset();
            return;
        }
        (void)writer_.Enqueue(0, [state = state_] {
            // On the writer's thread.
            state->file.reset();
        });
    }

    bool Write(const unsigned char* data, std::size_t size) override {
        // On the job's thread.
        if (state_->failed || !writer_.AwaitRoom(size, stopped_)) return false;
        Hand(size, [state = state_, bytes = std::vector<unsigned char>(data, data + size)] {
            // On the writer's thread.
            if (!state->Made().Write(bytes.data(), bytes.size())) state->failed = true;
        });
        return !state_->failed;
    }
    bool WriteCopyOf(const platform::FolderEntry& source, std::uint64_t bytes) override {
        Hand(0, [state = state_, source, bytes] {
            // On the writer's thread.
            if (!state->Made().WriteCopyOf(source, bytes)) state->failed = true;
        });
        return Usable();
    }
    bool Usable() override {
        // Stopped meanwhile: what the writes told so far.
        if (last_) (void)writer_.AwaitDone(*last_, stopped_);
        return !state_->failed;
    }
    void SetModified(std::int64_t secondsSince1970) override {
        Hand(0, [state = state_, secondsSince1970] {
            // On the writer's thread.
            state->Made().SetModified(secondsSince1970);
        });
    }
    void KeepDigest() override {
        Hand(0, [state = state_] {
            // On the writer's thread.
            state->Made().KeepDigest();
        });
    }
    void SetAttributes(platform::FileAttributes attributes) override {
        Hand(0, [state = state_, attributes = std::move(attributes)]() mutable {
            // On the writer's thread.
            state->Made().SetAttributes(std::move(attributes));
        });
    }
    platform::WriteResult CommitAs(const platform::FolderEntry& other) override {
        Hand(0, [state = state_, other] {
            // On the writer's thread.
            state->committed = state->Made().CommitAs(other);
        });
        // Stopped meanwhile, the name is still given once the disk moves.
        if (!writer_.AwaitDone(*last_, stopped_)) return platform::WriteResult::Failed;
        return state_->committed;
    }
    platform::StagedFile& Staged() override { return state_->Made(); }

private:
    void Hand(std::uint64_t bytes, std::function<void()> task) { last_ = writer_.Enqueue(bytes, std::move(task)); }

    FileWriter& writer_;
    const std::function<bool()> stopped_;
    const std::shared_ptr<WrittenFile> state_;
    std::optional<FileWriter::Task> last_;  // the last task handed over for this file
};

}  // namespace

FileWriter::FileWriter(Bounds bounds, BeforeEach beforeEach)
    : bounds_(bounds), beforeEach_(std::move(beforeEach)), thread_([this] { Work(); }) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

std::unique_ptr<PictureFile> FileWriter::Stage(const platform::FolderEntry& target, std::function<bool()> stopped) {
    return std::make_unique<QueuedFile>(*this, target, std::move(stopped));
}

// One task alone always fits, however much it holds.
bool FileWriter::Fits(std::uint64_t bytes) const {
    return waiting_.empty() || (waiting_.size() < bounds_.tasks && heldBytes_ + bytes <= bounds_.bytes);
}

bool FileWriter::AwaitRoom(std::uint64_t bytes, const std::function<bool()>& stopped) {
    // On the job's thread.
    std::unique_lock lock(mutex_);
    return AwaitUnless(
        lock, [&] { return Fits(bytes); }, stopped);
}

bool FileWriter::AwaitUnless(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done,
                             const std::function<bool()>& stopped) {
    if (done()) return true;
    awaited_ = &done;
    bool held = true;
    if (!stopped) {
        progressed_.wait(lock, done);
    } else {
        while (!progressed_.wait_for(lock, kStopCheck, done)) {
            // Asked without the lock: the stop check may take its own.
            lock.unlock();
            const bool stop = stopped();
            lock.lock();
            if (stop) {
                held = false;
                break;
            }
        }
    }
    awaited_ = nullptr;
    return held;
}

FileWriter::Task FileWriter::Enqueue(std::uint64_t bytes, std::function<void()> run) {
    // On the job's thread, or the writer's as a file of its own goes.
    Task task = 0;
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        // A writer at work looks at the queue again before it waits.
        idle = waiting_.empty();
        waiting_.push_back(Job{std::move(run), bytes});
        heldBytes_ += bytes;
        task = next_++;
    }
    if (idle) queued_.notify_one();
    return task;
}

void FileWriter::Put(std::unique_ptr<PictureFile> file, Step step) {
    // On the job's thread.
    std::shared_ptr<PictureFile> shared = std::move(file);
    (void)Enqueue(0, [shared, step = std::move(step)]() mutable {
        // On the writer's thread.
        step(shared ? &shared->Staged() : nullptr);
        shared.reset();
    });
}

bool FileWriter::AwaitDone(Task task, const std::function<bool()>& stopped) {
    // On the job's thread.
    std::unique_lock lock(mutex_);
    return AwaitUnless(
        lock, [&] { return done_ > task; }, stopped);
}

bool FileWriter::Drain(const std::function<bool()>& stopped) {
    // On the job's thread.
    std::unique_lock lock(mutex_);
    return AwaitUnless(
        lock, [&] { return waiting_.empty(); }, stopped);
}

void FileWriter::Work() {
    // On the writer's thread.
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        // Only this thread takes tasks away, so the front one stays put.
        Job& job = waiting_.front();
        const std::uint64_t heldBytes = heldBytes_;
        const std::size_t tasks = waiting_.size();
        lock.unlock();
        if (beforeEach_) beforeEach_(heldBytes, tasks);
        job.run();
        job.run = nullptr;
        lock.lock();
        heldBytes_ -= job.bytes;
        waiting_.pop_front();
        ++done_;
        if (AwaitedHolds()) {
            lock.unlock();
            progressed_.notify_one();
            lock.lock();
        }
    }
}

}  // namespace ardelon

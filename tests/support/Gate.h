// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <mutex>

namespace ardelon::test {

// Holds the server's answers that wait on it until it opens; opens at the
// latest when it goes, so a failed test cannot leave a server thread waiting.
class Gate {
public:
    ~Gate() { Open(); }
    void Wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace ardelon::test

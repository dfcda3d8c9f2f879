// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace ardelon::test {

// Holds the server's answers that wait on it until it opens; opens at the
// latest when it goes, so a failed test cannot leave a server thread waiting.
// A handler keeps a Waiter() or an Opener(), never the gate itself: both share
// the gate's state, since a server thread may reach its handler, or still be
// leaving the wait, after the test's body and its gate have ended.
class Gate {
public:
    Gate() = default;
    ~Gate() { Open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void Open() { state_->Open(); }
    // Waits until the gate opens.
    auto Waiter() const {
        return [state = state_] { state->Wait(); };
    }
    // Opens the gate.
    auto Opener() const {
        return [state = state_] { state->Open(); };
    }

private:
    struct State {
        void Wait() {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return open; });
        }
        void Open() {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#include "platform/runtime/PendingEvents.h"

#include <mutex>
#include <thread>

namespace ardelon::platform {
namespace {

// A handler that runs only on the thread that installed it.
class ThreadHook {
public:
    void Install(std::function<void()> newHandler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(newHandler);
        thread_ = std::this_thread::get_id();
    }

    void Run() {
        std::function<void()> run;
        {
            std::lock_guard lock(mutex_);
            if (!handler_ || thread_ != std::this_thread::get_id()) return;
            run = handler_;
        }
        // Outside the lock: the handlers it runs may start nested requests.
        run();
    }

private:
    std::mutex mutex_;
    std::function<void()> handler_;
    std::thread::id thread_;
};

ThreadHook pendingEvents;
ThreadHook keepWindowAlive;

}  // namespace

void InstallPendingEventsHandler(std::function<void()> handler) { pendingEvents.Install(std::move(handler)); }
void ProcessPendingEvents() { pendingEvents.Run(); }

void InstallKeepWindowAliveHandler(std::function<void()> handler) { keepWindowAlive.Install(std::move(handler)); }
void KeepWindowAlive() { keepWindowAlive.Run(); }

}  // namespace ardelon::platform

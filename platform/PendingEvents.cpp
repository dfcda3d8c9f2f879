// SPDX-License-Identifier: MIT
#include "platform/PendingEvents.h"

#include <mutex>
#include <thread>

namespace ardelon::platform {
namespace {

std::mutex handlerMutex;
std::function<void()> handler;
std::thread::id handlerThread;

}  // namespace

void InstallPendingEventsHandler(std::function<void()> newHandler) {
    std::lock_guard lock(handlerMutex);
    handler = std::move(newHandler);
    handlerThread = std::this_thread::get_id();
}

void ProcessPendingEvents() {
    std::function<void()> run;
    {
        std::lock_guard lock(handlerMutex);
        if (!handler || handlerThread != std::this_thread::get_id()) return;
        run = handler;
    }
    // Outside the lock: the handlers it runs may start nested requests.
    run();
}

}  // namespace ardelon::platform

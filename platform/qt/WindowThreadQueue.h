// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ardelon::platform {

// Hands work from any thread to the window thread. The work itself passes
// through a queue under our own mutex; the window thread is only woken
// through a pipe, so no data crosses threads inside the toolkit's event
// queue and the hand-over is plain to see for a race checker.
class WindowThreadQueue : public QObject {
public:
    WindowThreadQueue();  // on the window thread
    ~WindowThreadQueue() override;

    // Any thread: `work` runs on the window thread at its next event
    // processing, in posting order. Never waits.
    void Post(std::function<void()> work);

private:
    void RunPosted();

    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

}  // namespace ardelon::platform

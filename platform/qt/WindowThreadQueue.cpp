// SPDX-License-Identifier: MIT
#include "platform/qt/WindowThreadQueue.h"

#include <fcntl.h>
#include <unistd.h>

namespace ardelon::platform {

WindowThreadQueue::WindowThreadQueue() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        notifier_ = std::make_unique<QSocketNotifier>(wakeRead_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { RunPosted(); });
    }
}

WindowThreadQueue::~WindowThreadQueue() {
    notifier_.reset();
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void WindowThreadQueue::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    const char wake = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    (void)!::write(wakeWrite_, &wake, 1);
}

void WindowThreadQueue::RunPosted() {
    char drain[64];
    while (::read(wakeRead_, drain, sizeof drain) > 0) {
    }
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (work_.empty()) return;
            work = std::move(work_.front());
            work_.pop_front();
        }
        work();  // may open a dialog and process events; new work waits its turn
    }
}

}  // namespace ardelon::platform

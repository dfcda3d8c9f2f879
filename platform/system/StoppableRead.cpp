// SPDX-License-Identifier: MIT
#include "platform/system/StoppableRead.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace ardelon::platform {

StoppableReadOutcome ReadUntilEndOrStop(int fd, std::size_t maxBytes, std::string& text,
                                        const std::function<bool()>& stopped) {
    text.clear();
    char block[64 * 1024];
    for (;;) {
        if (stopped()) return StoppableReadOutcome::Stopped;
        // poll() is never restarted after a signal handler, whatever its
        // flags; the timeout covers a signal that comes just before the call.
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 100);
        if (polled < 0 && errno != EINTR) return StoppableReadOutcome::Failed;
        if (polled <= 0) continue;
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return StoppableReadOutcome::Failed;
        }
        if (got == 0) return StoppableReadOutcome::Read;
        if (static_cast<std::size_t>(got) > maxBytes - text.size()) return StoppableReadOutcome::TooLarge;
        text.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace ardelon::platform

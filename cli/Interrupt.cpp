// SPDX-License-Identifier: MIT
#include "cli/Interrupt.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace ardelon {
namespace {

std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// Only what a signal handler may do: the flag, or the end at once.
void OnInterrupt(int signal) {
    int none = 0;
    if (!interrupted.compare_exchange_strong(none, signal)) ::_exit(128 + signal);
}

}  // namespace

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // System calls go on after the handler: the job asks the flag itself.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return interrupted.load(); }

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#include "cli/Interrupt.h"

#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <thread>

#include "cli/Terminal.h"

namespace ardelon {
namespace {

std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// Posted by the first signal's handler (sem_post may be called there); the
// backstop waits on it. Never destroyed: the backstop may run into exit().
sem_t firstSignal;

// Who tells the interrupt: the run as it ends, or the backstop; only one does.
enum Telling : int { kUntold, kTelling, kTold };
std::atomic<int> telling{kUntold};

// How long the run has to end by itself after the first signal.
constexpr long kGraceNanoseconds = 800'000'000;
// How long the message may wait for standard error (a pipe nobody reads).
constexpr int kMessageWaitMs = 100;

// Only what a signal handler may do: the flag and the backstop's wake-up, or
// the end at once.
void OnInterrupt(int signal) {
    int none = 0;
    if (!interrupted.compare_exchange_strong(none, signal)) ::_exit(128 + signal);
    ::sem_post(&firstSignal);
}

// `text` to standard error with write(2) alone, given up when standard error
// takes nothing for a while, so that telling can never hold the end.
void WriteBounded(std::string_view text) {
    while (!text.empty()) {
        pollfd ready{STDERR_FILENO, POLLOUT, 0};
        if (::poll(&ready, 1, kMessageWaitMs) <= 0 || (ready.revents & POLLOUT) == 0) return;
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Writes `message` unless the other teller (the run or the backstop) has
// begun to; then waits a little for its line to go out whole, since the
// program ends right after.
void TellOnce(std::string_view message) {
    int untold = kUntold;
    if (telling.compare_exchange_strong(untold, kTelling)) {
        WriteBounded(message);
        telling.store(kTold);
        return;
    }
    for (int round = 0; round < 2 * kMessageWaitMs && telling.load() != kTold; ++round) {
        const timespec ms{0, 1'000'000};
        ::nanosleep(&ms, nullptr);
    }
}

// The wait for the ordinary end, then the end itself. The messages are made
// before the wait: once it is over, nothing may wait on a lock another
// thread holds.
void Backstop() {
    const std::string messages[] = {InterruptMessage(SIGINT), InterruptMessage(SIGTERM), InterruptMessage(SIGHUP)};

    while (::sem_wait(&firstSignal) != 0) {
    }
    const int signal = interrupted.load();
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += kGraceNanoseconds;
    deadline.tv_sec += deadline.tv_nsec / 1'000'000'000;
    deadline.tv_nsec %= 1'000'000'000;
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }

    TellOnce(messages[signal == SIGINT ? 0 : signal == SIGTERM ? 1 : 2]);
    ::_exit(128 + signal);
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace

void CatchInterrupts() {
    ::sem_init(&firstSignal, 0, 0);
    // The backstop starts with the signals blocked, so that they always come
    // to a thread of the run and its wait is never cut short.
    sigset_t signals, before;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    ::pthread_sigmask(SIG_BLOCK, &signals, &before);
    std::thread(Backstop).detach();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // System calls go on after the handler: the job asks the flag itself.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return interrupted.load(); }

std::string InterruptMessage(int signal) {
    return std::string(kProgramName) + ": interrupted by " + SignalName(signal) +
           "; the pictures in flight keep what came as N.jpg.part, which -c completes\n";
}

void TellInterrupt() { TellOnce(InterruptMessage(InterruptSignal())); }

}  // namespace ardelon

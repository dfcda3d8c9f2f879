// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ardelon::test {

// How a program is started: the changes to the test's environment, where its
// output goes and what it reads.
struct SpawnOptions {
    // Variables to set (a value) or to remove (no value), applied in order.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // Standard output and standard error are appended to this file; empty: discarded.
    std::filesystem::path output;
    // Fed to standard input, which is then closed; none: standard input is /dev/null.
    std::optional<std::string> input;
    // A descriptor of ours that the program gets as descriptor 3; -1: none.
    int passFd = -1;
};

// A program started in a process group of its own, so that it and anything
// it starts can be ended together. The destructor ends the group if the
// program is still running and reaps it: no test outcome leaves it behind.
class Subprocess {
public:
    // `argv[0]` is looked up on PATH.
    explicit Subprocess(const std::vector<std::string>& argv, const SpawnOptions& options = {});
    ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    bool Started() const { return pid_ > 0; }
    // True until the program has ended (it is then reaped).
    bool Running();
    // The exit status once the program ended by itself within `limit`
    // (-1 when a signal ended it); none while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    // Ends the process group: SIGTERM, then SIGKILL for what is left after a grace.
    void Stop();

private:
    friend struct SpawnAccess;
    bool Reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// How a short helper command ended and what it printed.
struct CommandResult {
    int status = -1;        // exit status; -1 when it did not exit by itself
    bool timedOut = false;  // ended at the time limit
    std::string out;
    std::string err;
};

// Runs a helper to its end with its output captured; a helper still running
// at `limit` is ended and the result says so. `options.output` is not used.
CommandResult RunCommand(const std::vector<std::string>& argv, const SpawnOptions& options = {},
                         std::chrono::milliseconds limit = std::chrono::seconds(30));

// True once something accepts connections on 127.0.0.1:`port`; false when
// the program ended first or nothing listened within ten seconds.
bool WaitUntilListening(Subprocess& program, int port);

// A loopback port that was free a moment ago.
int FreeLoopbackPort();

}  // namespace ardelon::test

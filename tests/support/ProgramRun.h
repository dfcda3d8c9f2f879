// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ardelon::test {

// How a program run by RunProgram ended and what it wrote.
struct ProgramRun {
    int exitStatus = -1;    // -1: it did not exit by itself (a signal, or the time limit)
    bool timedOut = false;  // killed at the time limit
    std::string out;        // standard output, every byte
    std::string err;        // standard error, every byte
};

struct RunOptions {
    // Standard error on a pseudo-terminal in raw mode instead of a pipe.
    bool stderrTerminal = false;
    // A hung program is killed then and the run fails, rather than blocking the suite.
    std::chrono::seconds limit{60};
    // Standard input from this file instead of nothing (/dev/null).
    std::string stdinFile;
    // Standard output into this file (/dev/full, say) instead of a pipe.
    std::string stdoutFile;
    // With stdoutFile: standard error goes into that same open file, as with
    // `>FILE 2>&1`, so that the order of the two streams' writes shows there.
    bool stderrIntoStdoutFile = false;
    // Standard output's pipe is closed once its first line has arrived, as by
    // `| head -1`; then `outputClosed` is called, if set.
    bool closeOutputAfterFirstLine = false;
    std::function<void()> outputClosed;
    // Told the program's process id once it runs (to send it a signal, say).
    std::function<void(int pid)> started;
    // "NAME=VALUE" entries set in the program's environment, each replacing
    // one of that name (a proxy setting among them).
    std::vector<std::string> environment;
};

// Runs `program` with `args` and no standard input (unless told), in the current folder,
// with the test's environment less any proxy settings (the loopback server
// is reached directly) and LC_ALL=C (a 24-hour clock for dated names), and
// SIGPIPE at its default action, as a shell starts a program.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ardelon::test {

// A helper program (found on PATH) that a test starts, with its output going
// to `log`; the destructor stops it (SIGTERM) and waits for it.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the program to end by itself; its exit status, or -1.
    int Wait();
    // True once something accepts connections on 127.0.0.1:`port`; false
    // when the program ended first or nothing listened within a few seconds.
    bool WaitUntilListening(int port);

private:
    pid_t pid_ = -1;
};

// A loopback port that was free a moment ago.
int FreeLoopbackPort();

}  // namespace ardelon::test

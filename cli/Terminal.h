// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace ardelon {

// The name ardelon-get gives itself in front of its messages.
constexpr std::string_view kProgramName = "ardelon-get";

// Writes `text` and flushes; false when the stream did not take every byte
// (closed, full).
bool WriteAll(std::FILE* stream, std::string_view text);

// Everything the program writes while it works, from any thread. The progress line lives on standard error when that is
// a terminal; it is taken away before any other line is written and drawn again after it, so the two never mix on a
// screen.
class Terminal {
public:
    explicit Terminal(bool showProgress) : showProgress_(showProgress) {}

    // False once standard output has refused the log (closed, or on a full
    // device): that is told once on standard error, and nothing more is
    // written to it.
    bool Output(const std::string& lines);
    bool OutputLost();

    // One line on standard error, after the program's name.
    void Problem(const std::string& line);

    void Progress(std::string line);
    void EndProgress();

private:
    void HideProgress();
    void DrawProgress();

    const bool showProgress_;
    std::mutex mutex_;
    std::string progress_;
    bool outputLost_ = false;
};

}  // namespace ardelon

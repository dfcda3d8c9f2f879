// SPDX-License-Identifier: MIT
#include "cli/Terminal.h"

#include <cerrno>
#include <cstring>

namespace ardelon {

bool WriteAll(std::FILE* stream, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

bool Terminal::Output(const std::string& lines) {
    std::lock_guard lock(mutex_);
    if (outputLost_) return false;
    HideProgress();
    if (!WriteAll(stdout, lines)) {
        outputLost_ = true;
        const std::string why = std::strerror(errno);
        WriteAll(stderr, std::string(kProgramName) + ": cannot write the log to standard output (" + why +
                             "); no further picture is fetched\n");
    }
    DrawProgress();
    return !outputLost_;
}

bool Terminal::OutputLost() {
    std::lock_guard lock(mutex_);
    return outputLost_;
}

void Terminal::Problem(const std::string& line) {
    std::lock_guard lock(mutex_);
    HideProgress();
    WriteAll(stderr, std::string(kProgramName) + ": " + line + "\n");
    DrawProgress();
}

void Terminal::Progress(std::string line) {
    std::lock_guard lock(mutex_);
    if (!showProgress_) return;
    progress_ = std::move(line);
    DrawProgress();
}

void Terminal::EndProgress() {
    std::lock_guard lock(mutex_);
    HideProgress();
    progress_.clear();
}

void Terminal::HideProgress() {
    if (showProgress_ && !progress_.empty()) WriteAll(stderr, "\r\x1b[K");
}

void Terminal::DrawProgress() {
    if (showProgress_ && !progress_.empty()) WriteAll(stderr, "\r\x1b[K" + progress_);
}

}  // namespace ardelon

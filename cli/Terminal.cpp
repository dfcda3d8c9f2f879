// SPDX-License-Identifier: MIT
#include "cli/Terminal.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ardelon {

// Writes the run log to standard output, and messages and the progress line to standard error,
// flushing after each write. One mutex covers the gathered log, the progress text and the
// lost-output flag; the private helpers, WriteLine aside, expect it held already. Once standard
// output refuses a write, the flag stays set and later log text is dropped.
bool WriteAll(std::FILE* stream, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

bool Terminal::StandardOutputTakesBlocks() {
    struct stat facts {};
    if (::fstat(STDOUT_FILENO, &facts) != 0) return false;
    return S_ISREG(facts.st_mode) || (S_ISCHR(facts.st_mode) && ::isatty(STDOUT_FILENO) != 1);
}

bool Terminal::Output(const std::string& lines) {
    std::lock_guard lock(mutex_);
    if (outputLost_) return false;
    HideProgress();
    gathered_ += lines;
    WriteGathered();
    DrawProgress();
    return !outputLost_;
}

bool Terminal::Gather(std::string_view lines) {
    std::lock_guard lock(mutex_);
    return GatherLocked(lines, false);
}

bool Terminal::GatherLocked(std::string_view lines, bool lagBound) {
    if (outputLost_) return false;
    gathered_ += lines;
    // The whole gathered text goes out, not just one block: 65,000 bytes held plus 600 new ones
    // pass 65,536, and all 65,600 are written.
    if (gathered_.size() >= kBlock || (lagBound && std::chrono::steady_clock::now() - writtenAt_ >= kLogLag)) {
        HideProgress();
        WriteGathered();
        DrawProgress();
    }
    return !outputLost_;
}

bool Terminal::EndBlocks() {
    std::lock_guard lock(mutex_);
    return WriteGathered();
}

bool Terminal::WriteGathered() {
    if (gathered_.empty() || outputLost_) {
        gathered_.clear();
        return !outputLost_;
    }
    writtenAt_ = std::chrono::steady_clock::now();
    if (!WriteAll(stdout, gathered_)) {
        outputLost_ = true;
        const std::string why = std::strerror(errno);
        // Written directly, since Problem would lock the mutex that is already held here.
        WriteAll(stderr, std::string(kProgramName) + ": cannot write the log to standard output (" + why +
                             "); no further picture is fetched\n");
    }
    // After a failure too, the text is dropped rather than tried again, as part of it may have
    // gone out.
    gathered_.clear();
    return !outputLost_;
}

bool Terminal::OutputLost() {
    std::lock_guard lock(mutex_);
    return outputLost_;
}

bool Terminal::Log(const std::string& lines) {
    // OutputLost and Output lock for themselves, so both are called before this method takes the
    // mutex, which is not recursive.
    if (quiet_) return !OutputLost();
    if (!logInBlocks_) return Output(lines);
    std::lock_guard lock(mutex_);
    return GatherLocked(lines, true);
}

void Terminal::WriteLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    // Standard output first, so that both keep their order on one screen.
    WriteGathered();
    HideProgress();
    WriteAll(stderr, line + "\n");
    DrawProgress();
}

void Terminal::Problem(const std::string& line) { WriteLine(std::string(kProgramName) + ": " + line); }

void Terminal::Note(const std::string& line) { WriteLine(line); }

void Terminal::Summary(const std::string& line) {
    if (showProgress_) WriteLine(std::string(kProgramName) + ": " + line);
}

void Terminal::Progress(std::string line, bool now) {
    std::lock_guard lock(mutex_);
    if (!showProgress_) return;
    // Stored before the checks below, so a skipped drawing loses nothing: the next one, from here
    // or after another line, shows the newest text.
    progress_ = std::move(line);
    const auto at = std::chrono::steady_clock::now();
    if (!now && drawn_ && at - drawnAt_ < kRedrawEvery) return;
    // A terminal that has not taken the last drawing yet gets no new one.
    pollfd out{STDERR_FILENO, POLLOUT, 0};
    if (::poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) return;
    DrawProgress();
    drawnAt_ = at;
}

void Terminal::EndProgress() {
    std::lock_guard lock(mutex_);
    HideProgress();
    progress_.clear();
}

void Terminal::HideProgress() {
    if (drawn_) WriteAll(stderr, "\r\x1b[K");
    drawn_ = false;
}

void Terminal::DrawProgress() {
    if (!showProgress_ || progress_.empty()) return;
    WriteGathered();
    WriteAll(stderr, "\r\x1b[K" + progress_);
    drawn_ = true;
}

}  // namespace ardelon

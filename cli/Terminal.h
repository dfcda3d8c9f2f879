// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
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
    // `showProgress`: standard error is a terminal. `quiet` (-q): no run log,
    // no progress and no summary; problems are still told. `logInBlocks`:
    // the run log is gathered as Gather gathers, and written also once
    // kLogLag has passed since the last write, so that a write error is
    // found soon and a slow run's lines do not wait for a block.
    explicit Terminal(bool showProgress, bool quiet = false, bool logInBlocks = false)
        : showProgress_(showProgress && !quiet), quiet_(quiet), logInBlocks_(logInBlocks) {}

    // Whether standard output takes the run log in blocks: a file or a device
    // such as /dev/null, whose reader cannot go away. A pipe or a terminal
    // gets each line at once, so that a reader that leaves (`| head`) ends
    // the run at the next picture.
    static bool StandardOutputTakesBlocks();

    // False once standard output has refused the log (closed, or on a full
    // device): that is told once on standard error, and nothing more is
    // written to it.
    bool Output(const std::string& lines);
    bool OutputLost();
    // Lines for standard output gathered into blocks of kBlock bytes, each
    // written at once (the addresses of -g); what is gathered goes out before
    // anything else is written, on either stream, and at EndBlocks. False
    // once standard output was lost, as Output.
    bool Gather(std::string_view lines);
    bool EndBlocks();
    static constexpr std::size_t kBlock = 64 * 1024;
    static constexpr std::chrono::milliseconds kLogLag{100};

    // Lines of the run log on standard output, as Output (or in blocks); with
    // quiet nothing is written, and true.
    bool Log(const std::string& lines);

    // One line on standard error, after the program's name.
    void Problem(const std::string& line);
    // One line on standard error as it is (a -v line of the exchange).
    void Note(const std::string& line);
    // The summary of an album, on standard error after the program's name,
    // only where the progress line is shown.
    void Summary(const std::string& line);

    // The progress line: redrawn at most every kRedrawEvery, and not at all
    // while standard error could not take the bytes at once (a slow
    // terminal), so that drawing never holds back the transfers; `now`
    // draws it whatever the time since the last drawing.
    void Progress(std::string line, bool now = false);
    // Whether the progress line is shown at all.
    bool ShowsProgress() const { return showProgress_; }
    void EndProgress();

    static constexpr std::chrono::milliseconds kRedrawEvery{100};

private:
    // Gathers `lines` and writes a full block, or with `lagBound` also what
    // waited kLogLag since the last write; false once standard output was lost.
    bool GatherLocked(std::string_view lines, bool lagBound);
    // Writes what Gather holds; false when standard output refused it.
    bool WriteGathered();
    void HideProgress();
    void DrawProgress();
    void WriteLine(const std::string& line);

    const bool showProgress_;
    const bool quiet_;
    const bool logInBlocks_;
    std::mutex mutex_;
    std::string gathered_;
    std::string progress_;
    bool drawn_ = false;  // progress_ is on the screen
    std::chrono::steady_clock::time_point drawnAt_{};
    std::chrono::steady_clock::time_point writtenAt_{};  // of standard output's last write
    bool outputLost_ = false;
};

}  // namespace ardelon

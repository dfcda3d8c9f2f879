// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "album/DownloadEvents.h"
#include "cli/Terminal.h"

namespace ardelon {

// Tells a download job's course on the terminal: each turn's log line on
// standard output, each picture that went wrong and the progress line on
// standard error; and remembers whether all went well.
class DownloadReport : public DownloadEvents {
public:
    // `stored` is told the address of each picture stored whole (or found
    // whole by --continue); its false counts the picture as failed.
    using Stored = std::function<bool(const Text& address)>;
    explicit DownloadReport(Terminal& terminal, Stored stored = {}) : terminal_(terminal), stored_(std::move(stored)) {}

    void Start(int pictures);
    void PictureStored(const PictureOutcome& outcome) override;
    // The picture's log line; once standard output refuses it, the terminal
    // says so and the job's answers stop it.
    void TurnEnded(int index) override;
    bool Failed();

private:
    std::string ProgressLine(int done) const;

    void TellStored(const PictureOutcome& outcome);

    Terminal& terminal_;
    Stored stored_;
    std::mutex mutex_;
    int pictures_ = 0;
    double bytes_ = 0;
    bool failed_ = false;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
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
    // `noted` is told the address of each picture stored whole (or found
    // whole by --continue); its false counts the picture as failed.
    using Noted = std::function<bool(const Text& address)>;
    explicit DownloadReport(Terminal& terminal, Noted noted = {}) : terminal_(terminal), noted_(std::move(noted)) {}

    void Start(int pictures);
    void BytesArrived(int index, std::size_t bytes) override;
    void PictureStored(const PictureOutcome& outcome) override;
    // The picture's log line; once standard output refuses it, the terminal
    // says so and the job's answers stop it.
    void TurnEnded(int index) override;
    bool Failed();
    // The summary line of the album: pictures stored and failed, the bytes
    // stored and the time taken. The album's log lines gathered are written.
    void Finish();

private:
    std::string ProgressLine() const;
    // The progress line to the terminal, as Terminal::Progress takes it.
    void ShowProgress(bool now = false);

    // Tells `noted_` of a picture stored whole; false when it refused.
    bool Note(const PictureOutcome& outcome);

    Terminal& terminal_;
    Noted noted_;
    std::mutex mutex_;
    int pictures_ = 0;
    int done_ = 0;    // pictures whose turn is over
    int stored_ = 0;  // pictures stored whole (or found whole)
    int failedCount_ = 0;
    double bytes_ = 0;    // of the pictures stored
    double arrived_ = 0;  // every byte that came, also of pictures still in flight
    bool failed_ = false;
    bool toldNoSpace_ = false;  // a full disk was named already
    std::chrono::steady_clock::time_point started_;
};

}  // namespace ardelon

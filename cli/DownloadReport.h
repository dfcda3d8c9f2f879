// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "album/AlbumOutcome.h"
#include "album/DownloadEvents.h"
#include "album/PictureFaults.h"
#include "album/PictureSelection.h"
#include "cli/Terminal.h"

namespace ardelon {

// Tells an album download's course on the terminal: each turn's log line on
// standard output, each picture that went wrong and the progress line on
// standard error, and the album's summary. Told from the download's threads.
class DownloadReport {
public:
    explicit DownloadReport(Terminal& terminal) : terminal_(terminal) {}

    // Only the pictures `chosen` holds count among those done (--range,
    // --accept-regex, --reject-regex); unset: all of them.
    void Choose(const ChosenPictures* chosen) { chosen_ = chosen; }
    void Start(int pictures);
    void BytesArrived(int index, std::size_t bytes);
    void PictureStored(const PictureOutcome& outcome, const PictureFaults& faults);
    // The picture's log line; once standard output refuses it, the terminal
    // says so and the run stops.
    void TurnEnded(int index);
    // The summary line of the album: pictures stored and failed (and
    // skipped for their size, when any was), the bytes stored and the time
    // taken. The album's log lines gathered are written.
    void Finish(const AlbumOutcome& outcome);

private:
    std::string ProgressLine() const;
    // The progress line to the terminal, as Terminal::Progress takes it.
    void ShowProgress(bool now = false);

    Terminal& terminal_;
    std::mutex mutex_;
    int pictures_ = 0;
    int done_ = 0;  // pictures whose turn is over
    const ChosenPictures* chosen_ = nullptr;
    double arrived_ = 0;        // every byte that came, also of pictures still in flight
    bool toldNoSpace_ = false;  // a full disk was named already
    std::chrono::steady_clock::time_point started_;
};

}  // namespace ardelon

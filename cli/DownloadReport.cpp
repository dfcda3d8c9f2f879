// SPDX-License-Identifier: MIT
#include "cli/DownloadReport.h"

#include <cstdio>
#include <vector>

#include "album/AlbumTexts.h"
#include "cli/ShownText.h"

namespace ardelon {
namespace {

// Keeps the running figures of an album's download and turns them into terminal lines. Start sets
// the picture count and the clock, BytesArrived adds to the bytes, PictureStored moves the count
// of pictures done and tells what went wrong, and Finish writes the summary from the album's
// outcome. These four hold the mutex while they work, because the calls come from several threads.
// The progress line is built from the same figures, so its rate and time left are averages since
// Start.
std::string Amount(double bytes) {
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024 * 1024));
    }
    return text;
}

// A time as minutes and seconds, or hours, minutes and seconds.
std::string Duration(double seconds) {
    // Rounded to the nearest second before it is split, so that no part can show 60: 3599.6
    // becomes 3600 and shows as "1:00:00", not "59:60". A negative time counts as 0.
    const long whole = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

// Must come before the other calls of an album: the rate, the time left and the summary's time are
// all measured from the moment set here.
void DownloadReport::Start(int pictures) {
    std::lock_guard lock(mutex_);
    pictures_ = pictures;
    started_ = std::chrono::steady_clock::now();
    if (pictures_ > 0) ShowProgress(true);
}

// Counts bytes as they come, whichever picture they belong to, so the rate moves while pictures
// are still in flight.
void DownloadReport::BytesArrived(int, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    arrived_ += static_cast<double>(bytes);
    ShowProgress();
}

// The cases are asked in order and the first four that apply end the call: skipped, already whole,
// earlier file kept, no space. Only a picture past all of them has its fetch looked at.
void DownloadReport::PictureStored(const PictureOutcome& outcome, const PictureFaults& faults) {
    std::lock_guard lock(mutex_);
    const std::string named = "picture " + std::to_string(outcome.index) + " " + ShownAddress(outcome.address.bytes);
    done_ = chosen_ ? chosen_->TakenUpTo(outcome.index) : outcome.index;
    if (!outcome.skipped.empty()) {
        terminal_.Problem(named + ": skipped: " + outcome.skipped);
        ShowProgress(true);
        return;
    }
    // Does not end the call: the picture may have something else to tell below.
    if (faults.notNoted) terminal_.Problem(named + ": stored, but not noted in the archive");
    if (outcome.alreadyWhole) {
        ShowProgress();
        return;
    }
    if (faults.earlierKept) {
        terminal_.Problem(named + ": the earlier file stays as it was: " + ShownText(outcome.earlierKept));
        ShowProgress();
        return;
    }
    if (faults.noSpace) {
        // Every picture after it fails alike until there is room again: one
        // line says so, not one per picture.
        if (!toldNoSpace_) {
            terminal_.Problem(named + ": no space left on the device holding " +
                              ShownText(platform::FolderOf(outcome.path).bytes) +
                              "; pictures that find no room there are not stored");
        }
        // Set once and not reset here, so later pictures without room only move the progress line.
        toldNoSpace_ = true;
        ShowProgress(true);
        return;
    }
    // Read without a test, so an outcome that reaches this point must hold a fetch.
    const platform::PictureFetch& fetch = *outcome.fetch;
    // Faults are gathered first, so that a picture with several gets one line, such as "picture 7
    // ADDRESS: HTTP status 404; no bytes".
    std::vector<std::string> wrong;
    if (faults.errorStatus) wrong.push_back("HTTP status " + std::to_string(fetch.status));
    if (faults.noBytes) wrong.push_back(fetch.error.empty() ? "no bytes" : "no bytes (" + ShownText(fetch.error) + ")");
    if (faults.brokenOff) {
        wrong.push_back("broken off after " + std::to_string(fetch.bytes) + " bytes (" + ShownText(fetch.error) + ")");
    }
    if (faults.notWritten) wrong.push_back("could not write " + ShownText(outcome.path.bytes));
    if (!wrong.empty()) {
        std::string line = named;
        for (size_t k = 0; k < wrong.size(); ++k) line += (k == 0 ? ": " : "; ") + wrong[k];
        terminal_.Problem(line);
    }
    ShowProgress(true);
}

// Takes no lock, as it touches none of the figures the mutex guards.
void DownloadReport::TurnEnded(int index) { terminal_.Log(ForTerminal(texts::DownloadedLine(index))); }

void DownloadReport::Finish(const AlbumOutcome& outcome) {
    std::lock_guard lock(mutex_);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    terminal_.Summary(std::to_string(outcome.stored) + " of " + std::to_string(pictures_) + " pictures stored, " +
                      std::to_string(outcome.failed) + " failed, " +
                      (outcome.skipped > 0 ? std::to_string(outcome.skipped) + " skipped, " : "") +
                      Amount(static_cast<double>(outcome.bytes)) + " in " + time);
    // The album's log is out before the run goes on to the next.
    terminal_.EndBlocks();
}

// Called with mutex_ already held, as ProgressLine reads the guarded figures; locking it again
// here would hang, since std::mutex is not recursive.
void DownloadReport::ShowProgress(bool now) {
    // Made only where it is shown: bytes arrive many times a picture.
    if (terminal_.ShowsProgress()) terminal_.Progress(ProgressLine(), now);
}

// With 4 of 10 pictures done after 20 s, the time left is 20 / 4 * 6 = 30 s, shown as "0:30 left".
// It is left out while none is done, which also avoids dividing by zero, and once all are.
std::string DownloadReport::ProgressLine() const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // In the first millisecond the rate is given as 0, since dividing by almost no time would show
    // an absurd figure.
    const double rate = seconds > 0.001 ? arrived_ / seconds : 0;
    std::string line = std::to_string(done_) + "/" + std::to_string(pictures_) + " pictures, " + Amount(arrived_) +
                       ", " + Amount(rate) + "/s";
    // The pictures left at the pace of those done so far.
    if (done_ > 0 && done_ < pictures_) line += ", " + Duration(seconds / done_ * (pictures_ - done_)) + " left";
    return line;
}

}  // namespace ardelon

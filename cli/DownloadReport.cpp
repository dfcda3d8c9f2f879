// SPDX-License-Identifier: MIT
#include "cli/DownloadReport.h"

#include <cstdio>
#include <vector>

#include "album/AlbumTexts.h"
#include "cli/ShownText.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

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

}  // namespace

void DownloadReport::Start(int pictures) {
    std::lock_guard lock(mutex_);
    pictures_ = pictures;
    started_ = std::chrono::steady_clock::now();
    if (pictures_ > 0) terminal_.Progress(ProgressLine(0));
}

void DownloadReport::PictureStored(const PictureOutcome& outcome) {
    std::lock_guard lock(mutex_);
    const platform::PictureFetch& fetch = *outcome.fetch;
    if (outcome.alreadyWhole) {
        TellStored(outcome);
        terminal_.Progress(ProgressLine(outcome.index));
        return;
    }
    bytes_ += static_cast<double>(fetch.bytes);

    std::vector<std::string> wrong;
    if (!outcome.earlierKept.empty()) {
        // Nothing was written: what came does not count as the picture.
        failed_ = true;
        terminal_.Problem("picture " + std::to_string(outcome.index) + " " +
                          ShownAddress(platform::Cp936ToUtf8(outcome.address)) +
                          ": the earlier file stays as it was: " + ShownText(outcome.earlierKept));
        terminal_.Progress(ProgressLine(outcome.index));
        return;
    }
    if (fetch.status >= 400) wrong.push_back("HTTP status " + std::to_string(fetch.status));
    if (fetch.bytes == 0) {
        wrong.push_back(fetch.error.empty() ? "no bytes" : "no bytes (" + ShownText(fetch.error) + ")");
    } else if (!fetch.complete) {
        // The file holds what came before the break: a damaged picture.
        const std::string received = std::to_string(fetch.bytes);
        wrong.push_back("broken off after " + received + " bytes (" + ShownText(fetch.error) + ")");
    }
    if (outcome.written != platform::WriteResult::Stored) {
        wrong.push_back("could not write " + ShownProgramText(outcome.path));
    }
    if (!wrong.empty()) {
        failed_ = true;
        std::string line =
            "picture " + std::to_string(outcome.index) + " " + ShownAddress(platform::Cp936ToUtf8(outcome.address));
        for (size_t k = 0; k < wrong.size(); ++k) line += (k == 0 ? ": " : "; ") + wrong[k];
        terminal_.Problem(line);
    } else {
        TellStored(outcome);
    }
    terminal_.Progress(ProgressLine(outcome.index));
}

void DownloadReport::TellStored(const PictureOutcome& outcome) {
    if (!stored_ || stored_(outcome.address)) return;
    failed_ = true;
    terminal_.Problem("picture " + std::to_string(outcome.index) + " " +
                      ShownAddress(platform::Cp936ToUtf8(outcome.address)) + ": stored, but not noted in the archive");
}

void DownloadReport::TurnEnded(int index) { terminal_.Output(ForTerminal(texts::DownloadedLine(index))); }

bool DownloadReport::Failed() {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::string DownloadReport::ProgressLine(int done) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const double rate = seconds > 0.001 ? bytes_ / seconds : 0;
    return std::to_string(done) + "/" + std::to_string(pictures_) + " pictures, " + Amount(bytes_) + ", " +
           Amount(rate) + "/s";
}

}  // namespace ardelon

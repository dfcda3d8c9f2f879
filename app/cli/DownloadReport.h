// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "app/DownloadObserver.h"
#include "app/cli/Terminal.h"

namespace ardelon {

// Watches the worker's pictures: names each that went wrong, keeps the
// progress line current and remembers whether all went well. Told on the
// worker's thread, asked on the window thread.
class DownloadReport : public DownloadObserver {
public:
    explicit DownloadReport(Terminal& terminal) : terminal_(terminal) {}

    void Start(int pictures);
    void PictureStored(const PictureOutcome& outcome) override;
    bool Failed();

private:
    std::string ProgressLine(int done) const;

    Terminal& terminal_;
    std::mutex mutex_;
    int pictures_ = 0;
    double bytes_ = 0;
    bool failed_ = false;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace ardelon

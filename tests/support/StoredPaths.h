// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "album/DownloadEvents.h"

namespace ardelon::test {

// The paths a download reports having stored pictures at, told from its
// workers' threads.
class StoredPaths : public DownloadEvents {
public:
    void PictureStored(const PictureOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        paths_.push_back(outcome.path.bytes);
    }
    void TurnEnded(int) override {}
    std::vector<std::string> Paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>

#include "common/Types.h"
#include "match/PatternMatcher.h"

namespace ardelon {

// The four program-wide values that the window thread and the download
// workers share: PageSource, ImageMatcher, DownloadMode, NewFolderPath.
//
// Every access takes the one lock, so each read sees a whole value. The exit
// clean-up takes it exclusively, releases everything and raises the stop
// flag; from then on every read yields nothing, which tells a worker that is
// still running to end without touching any of it.
class SharedState {
public:
    SharedState();  // ImageMatcher constructed fresh

    void SetPageSource(Text page);
    std::shared_ptr<const Text> PageSource() const;

    void SetDownloadMode(Text mode);
    std::optional<Text> DownloadMode() const;

    void SetNewFolderPath(Text path);
    std::optional<Text> NewFolderPath() const;

    // ImageMatcher over the current PageSource; the matcher keeps its own
    // lock, so readers on other threads see either the old or the new run.
    void MatchPageSource(const Text& pattern);
    std::optional<int> ImageMatchCount() const;
    std::optional<Text> ImageSubMatch(int matchIndex, int subIndex) const;

    // Exit clean-up, in its order: PageSource, ImageMatcher, DownloadMode,
    // NewFolderPath. Safe while workers run.
    void Release();
    bool Released() const;
    // Runs `step` unless the clean-up has run, and keeps the clean-up waiting
    // until it is done: a step that writes a file cannot land after it. The
    // step must not use the shared state. True when it ran.
    bool UnlessReleased(const std::function<void()>& step) const;

private:
    mutable std::shared_mutex mutex_;
    bool released_ = false;
    std::shared_ptr<const Text> pageSource_;
    std::unique_ptr<PatternMatcher> imageMatcher_;
    Text downloadMode_;
    Text newFolderPath_;
};

}  // namespace ardelon

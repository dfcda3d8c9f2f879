// SPDX-License-Identifier: MIT
#include "app/SharedState.h"

#include <mutex>

namespace ardelon {

// Keeps a page text, a matcher and two further texts behind one reader-writer lock and a released
// flag. Setters store under the exclusive lock, while reads and matching share it. Matches belong
// to the page held when matching ran, so storing a new page does not refresh them. Release sets
// the flag for good, and later setters drop their values.
SharedState::SharedState()
    : pageSource_(std::make_shared<const Text>()), imageMatcher_(std::make_unique<PatternMatcher>()) {}

void SharedState::SetPageSource(Text page) {
    // Built before locking, so readers do not wait for the allocation.
    auto replacement = std::make_shared<const Text>(std::move(page));
    std::unique_lock lock(mutex_);
    if (!released_) pageSource_ = std::move(replacement);
}

std::shared_ptr<const Text> SharedState::PageSource() const {
    std::shared_lock lock(mutex_);
    // Never null, even after release, so callers may dereference it unchecked. The returned
    // reference keeps a page alive after it is replaced or released.
    return released_ ? std::make_shared<const Text>() : pageSource_;
}

void SharedState::SetDownloadMode(Text mode) {
    std::unique_lock lock(mutex_);
    if (!released_) downloadMode_ = std::move(mode);
}

std::optional<Text> SharedState::DownloadMode() const {
    std::shared_lock lock(mutex_);
    if (released_) return std::nullopt;
    return downloadMode_;
}

void SharedState::SetNewFolderPath(Text path) {
    std::unique_lock lock(mutex_);
    if (!released_) newFolderPath_ = std::move(path);
}

std::optional<Text> SharedState::NewFolderPath() const {
    std::shared_lock lock(mutex_);
    if (released_) return std::nullopt;
    return newFolderPath_;
}

void SharedState::MatchPageSource(const Text& pattern) {
    // The page is held by its own reference, so the lock is shared: workers
    // keep reading the mode and the folder path while the page is matched.
    std::shared_lock lock(mutex_);
    if (released_) return;
    // The matcher shares the page rather than copying it.
    imageMatcher_->Create(pattern, pageSource_);
}

std::optional<int> SharedState::ImageMatchCount() const {
    std::shared_lock lock(mutex_);
    // Release leaves imageMatcher_ null, so this test must precede its use, under the same lock.
    if (released_) return std::nullopt;
    return imageMatcher_->MatchCount();
}

std::optional<Text> SharedState::ImageSubMatch(int matchIndex, int subIndex) const {
    std::shared_lock lock(mutex_);
    if (released_) return std::nullopt;
    return imageMatcher_->SubMatchText(matchIndex, subIndex);
}

void SharedState::Release() {
    std::unique_lock lock(mutex_);
    released_ = true;
    pageSource_.reset();
    imageMatcher_.reset();
    downloadMode_.clear();
    // clear() alone may keep the buffer; this asks for it to be freed.
    downloadMode_.shrink_to_fit();
    newFolderPath_.clear();
    newFolderPath_.shrink_to_fit();
}

bool SharedState::Released() const {
    std::shared_lock lock(mutex_);
    return released_;
}

bool SharedState::UnlessReleased(const std::function<void()>& step) const {
    std::shared_lock lock(mutex_);
    if (released_) return false;
    // Still under the shared lock: a setter called from here would request it exclusively on the
    // same thread, which std::shared_mutex forbids.
    step();
    return true;
}

}  // namespace ardelon

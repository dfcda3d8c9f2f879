// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "common/Types.h"
#include "match/MatchRun.h"

namespace ardelon {

// Runs one regular expression over one subject text and keeps the matches;
// matches and sub-matches are numbered from 1. Defaults: letter case ignored,
// "^" and "$" also at line breaks, all matches.
//
// Thread safety: Create and every read take one lock, so a reader on another
// thread always sees one whole run, never a half-replaced one. Nothing is
// cached: each count is read at the moment it is asked for.
class PatternMatcher {
public:
    PatternMatcher();
    ~PatternMatcher();
    PatternMatcher(const PatternMatcher&) = delete;
    PatternMatcher& operator=(const PatternMatcher&) = delete;

    // True when the run produced a match collection (also one without any
    // match); false when the pattern was rejected.
    bool Create(const Text& pattern, const Text& subject, std::optional<bool> caseSensitive = std::nullopt,
                std::optional<bool> multiline = std::nullopt, std::optional<bool> global = std::nullopt,
                std::optional<bool> quoteMarker = std::nullopt);
    // The same over a subject that the matcher shares instead of copying: a
    // page of megabytes is held once.
    bool Create(const Text& pattern, std::shared_ptr<const Text> subject,
                std::optional<bool> caseSensitive = std::nullopt, std::optional<bool> multiline = std::nullopt,
                std::optional<bool> global = std::nullopt, std::optional<bool> quoteMarker = std::nullopt);

    Text PatternText() const;
    Text Replace(std::optional<Text> replacement = std::nullopt) const;
    int MatchCount() const;
    // `position`, when given, receives the match's 0-based byte offset in the
    // subject text.
    Text MatchText(int index, int* position = nullptr) const;
    Text SubMatchText(int matchIndex, int subIndex, int* position = nullptr) const;
    int SubMatchCount() const;

private:
    void Publish(std::unique_ptr<MatchRun> run);

    mutable std::mutex mutex_;
    std::unique_ptr<MatchRun> run_;  // null while fresh
};

}  // namespace ardelon

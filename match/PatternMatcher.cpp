// SPDX-License-Identifier: MIT
#include "match/PatternMatcher.h"

#include <memory>
#include <utility>

#include "common/TextOps.h"
#include "match/BytePattern.h"

namespace ardelon {
namespace {

// A read before the first Create: no text, and the position search runs over
// the empty subject the fresh matcher holds.
Text ReadFresh(int* position) {
    if (position) *position = FindText(Text(), Text(), 1, false) - 1;
    return Text();
}

struct Settled {
    Text pattern;
    platform::RegexOptions options;
};

Settled Settle(const Text& pattern, std::optional<bool> caseSensitive, std::optional<bool> multiline,
               std::optional<bool> global, std::optional<bool> quoteMarker) {
    Settled settled;
    settled.options.ignoreCase = !caseSensitive.value_or(false);
    settled.options.multiline = multiline.value_or(true);
    settled.options.global = global.value_or(true);
    settled.pattern = quoteMarker.value_or(false) ? RestoreQuotes(pattern) : pattern;
    return settled;
}

}  // namespace

PatternMatcher::PatternMatcher() = default;
PatternMatcher::~PatternMatcher() = default;

// Runs are built outside the lock, so readers on other threads are not held
// up while a large page is matched. A pattern that qualifies runs over the
// subject's bytes (see BytePattern.h); any other, or one whose byte run did
// not finish within the engine's bounds, over its UTF-16 units.
bool PatternMatcher::Create(const Text& pattern, const Text& subject, std::optional<bool> caseSensitive,
                            std::optional<bool> multiline, std::optional<bool> global,
                            std::optional<bool> quoteMarker) {
    const Settled settled = Settle(pattern, caseSensitive, multiline, global, quoteMarker);
    std::unique_ptr<MatchRun> run;
    // Only the byte run keeps the subject, so only it needs a copy.
    if (RunsOverBytes(settled.pattern)) {
        run = RunOverBytes(settled.pattern, std::make_shared<const Text>(subject), settled.options);
    }
    if (!run) run = RunOverUnits(settled.pattern, subject, settled.options);
    const bool produced = run->Produced();
    Publish(std::move(run));
    return produced;
}

bool PatternMatcher::Create(const Text& pattern, std::shared_ptr<const Text> subject, std::optional<bool> caseSensitive,
                            std::optional<bool> multiline, std::optional<bool> global,
                            std::optional<bool> quoteMarker) {
    const Settled settled = Settle(pattern, caseSensitive, multiline, global, quoteMarker);
    if (!subject) subject = std::make_shared<const Text>();
    std::unique_ptr<MatchRun> run = RunOverBytes(settled.pattern, subject, settled.options);
    if (!run) run = RunOverUnits(settled.pattern, *subject, settled.options);
    const bool produced = run->Produced();
    Publish(std::move(run));
    return produced;
}

void PatternMatcher::Publish(std::unique_ptr<MatchRun> run) {
    {
        std::lock_guard lock(mutex_);
        run_.swap(run);
    }
    // `run` now holds the previous run, freed here outside the lock.
}

Text PatternMatcher::PatternText() const {
    std::lock_guard lock(mutex_);
    return run_ ? run_->Pattern() : Text();
}

Text PatternMatcher::Replace(std::optional<Text> replacement) const {
    std::lock_guard lock(mutex_);
    if (!run_) return Text();
    return run_->Replace(replacement.value_or(Text())).value_or(Text());
}

int PatternMatcher::MatchCount() const {
    std::lock_guard lock(mutex_);
    return run_ ? run_->Count() : 0;
}

Text PatternMatcher::MatchText(int index, int* position) const {
    std::lock_guard lock(mutex_);
    if (!run_) return ReadFresh(position);
    return run_->Read(index, 0, position);
}

Text PatternMatcher::SubMatchText(int matchIndex, int subIndex, int* position) const {
    std::lock_guard lock(mutex_);
    if (!run_) return ReadFresh(position);
    // Sub-matches count from 1; 0 and below name no group.
    return run_->Read(matchIndex, subIndex >= 1 ? subIndex : -1, position);
}

int PatternMatcher::SubMatchCount() const {
    std::lock_guard lock(mutex_);
    return run_ ? run_->GroupCount() : 0;
}

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#include "match/PatternMatcher.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/TextOps.h"
#include "platform/regex/RegexEngine.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// A read before the first Create: no text, and the position search runs over
// the empty subject the fresh matcher holds.
Text ReadFresh(int* position) {
    if (position) *position = FindText(Text(), Text(), 1, false) - 1;
    return Text();
}

// A subject as UTF-16, converted in one pass into room for one unit per byte
// of its text: a page may be megabytes, and room that no unit fills takes no
// memory. The converter's output is always valid UTF-16, so the engine need
// not check it.
class SubjectUnits {
public:
    explicit SubjectUnits(std::string_view text) : units_(new char16_t[text.size()]) {
        size_ = platform::Cp936ToUtf16(text, units_.get());
    }
    std::u16string_view View() const { return {units_.get(), size_}; }

private:
    std::unique_ptr<char16_t[]> units_;
    std::size_t size_ = 0;
};

// The shared forward search over a subject text, stepping over characters as
// the code-page converter made the subject's units (0x80, the euro sign, is
// one byte there, where the text operations take every byte from 0x80 up for
// a lead byte): a search from the byte offset equal to a UTF-16 index lands
// on the converted characters. 1-based; -1 when not found.
int FindInConvertedText(std::string_view text, std::string_view sub, std::size_t from, bool ignoreCase) {
    if (from >= text.size()) return -1;
    if (sub.empty()) return 1;
    auto next = [text](std::size_t at) { return at + platform::Cp936CharacterLength(text.substr(at)); };
    std::size_t at = 0;
    while (at < from) at = next(at);
    for (; at + sub.size() <= text.size(); at = next(at)) {
        if (CompareText(text.substr(at, sub.size()), sub, !ignoreCase) == 0) return static_cast<int>(at + 1);
    }
    return -1;
}

}  // namespace

// One Create: the pattern as handed to the engine, the subject as UTF-16 and
// the matches, or no matches when the run failed. Only touched under the
// matcher's mutex once published.
struct PatternMatcher::Run {
    Run(std::u16string patternUnits, std::string_view subjectBytes, platform::RegexOptions options)
        : pattern(std::move(patternUnits)),
          units(subjectBytes),
          subject(units.View()),
          ignoreCase(options.ignoreCase),
          regex(pattern, options),
          matches(regex.FindAll(subject, platform::SubjectCheck::KnownValid)) {}

    // The subject as program text, for the byte positions; converted on the
    // first request of a position only.
    const Text& SubjectText() {
        if (!subjectText) subjectText = platform::Utf16ToCp936(subject);
        return *subjectText;
    }

    int Count() const { return matches ? static_cast<int>(matches->Count()) : 0; }

    // Group `group` (0 = the whole match) of match `matchIndex` (1-based) as
    // program text. The byte position is found by searching the subject text
    // for that text from the byte offset equal to the match's UTF-16 offset:
    // every character before the match takes at least as many bytes as units,
    // so the search never starts beyond it. The search steps over the
    // characters the units were made of.
    Text Read(int matchIndex, int group, int* position) {
        platform::RegexMatches::Span whole;
        platform::RegexMatches::Span part;
        if (matchIndex >= 1 && matchIndex <= Count()) {
            const size_t match = static_cast<size_t>(matchIndex) - 1;
            whole = matches->Group(match, 0);
            if (group >= 0) part = matches->Group(match, static_cast<size_t>(group));
        }
        Text text;
        if (part.Matched()) text = platform::Utf16ToCp936(subject.substr(part.start, part.end - part.start));
        if (position) {
            const int firstIndex = whole.Matched() ? static_cast<int>(whole.start) : 0;
            *position = FindInConvertedText(SubjectText(), text, static_cast<std::size_t>(firstIndex), ignoreCase) - 1;
        }
        return text;
    }

    const std::u16string pattern;
    const SubjectUnits units;
    const std::u16string_view subject;
    const bool ignoreCase;
    const platform::Regex regex;
    const std::optional<platform::RegexMatches> matches;  // none: the pattern was rejected or the run failed
    std::optional<Text> subjectText;
};

PatternMatcher::PatternMatcher() = default;
PatternMatcher::~PatternMatcher() = default;

bool PatternMatcher::Create(const Text& pattern, const Text& subject, std::optional<bool> caseSensitive,
                            std::optional<bool> multiline, std::optional<bool> global,
                            std::optional<bool> quoteMarker) {
    platform::RegexOptions options;
    options.ignoreCase = !caseSensitive.value_or(false);
    options.multiline = multiline.value_or(true);
    options.global = global.value_or(true);
    const Text patternText = quoteMarker.value_or(false) ? RestoreQuotes(pattern) : pattern;

    // The run is built outside the lock, so readers on other threads are not
    // held up while a large page is matched; publishing it is one swap.
    auto run = std::make_unique<Run>(platform::Cp936ToUtf16(patternText), subject, options);
    const bool produced = run->matches.has_value();
    {
        std::lock_guard lock(mutex_);
        run_.swap(run);
    }
    // `run` now holds the previous run, freed here outside the lock.
    return produced;
}

Text PatternMatcher::PatternText() const {
    std::lock_guard lock(mutex_);
    return run_ ? platform::Utf16ToCp936(run_->pattern) : Text();
}

Text PatternMatcher::Replace(std::optional<Text> replacement) const {
    const std::u16string units = platform::Cp936ToUtf16(replacement.value_or(Text()));
    std::lock_guard lock(mutex_);
    if (!run_) return Text();
    const std::optional<std::u16string> replaced =
        run_->regex.Replace(run_->subject, units, platform::SubjectCheck::KnownValid);
    return replaced ? platform::Utf16ToCp936(*replaced) : Text();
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
    if (!run_ || run_->Count() == 0) return 0;
    return run_->matches->GroupCount();
}

}  // namespace ardelon

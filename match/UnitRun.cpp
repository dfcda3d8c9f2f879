// SPDX-License-Identifier: MIT
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/TextOps.h"
#include "match/MatchRun.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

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

// The pattern as handed to the engine, the subject as UTF-16 and the
// matches, or no matches when the run failed.
class UnitRun final : public MatchRun {
public:
    UnitRun(std::u16string patternUnits, std::string_view subjectBytes, platform::RegexOptions options)
        : pattern_(std::move(patternUnits)),
          units_(subjectBytes),
          subject_(units_.View()),
          ignoreCase_(options.ignoreCase),
          regex_(pattern_, options),
          matches_(regex_.FindAll(subject_, platform::SubjectCheck::KnownValid)) {}

    bool Produced() const override { return matches_.has_value(); }
    int Count() const override { return matches_ ? static_cast<int>(matches_->Count()) : 0; }
    int GroupCount() const override { return Count() > 0 ? matches_->GroupCount() : 0; }

    // The byte position is found by searching the subject text for the text
    // read from the byte offset equal to the match's UTF-16 offset: every
    // character before the match takes at least as many bytes as units, so
    // the search never starts beyond it.
    Text Read(int matchIndex, int group, int* position) override {
        platform::RegexMatches::Span whole;
        platform::RegexMatches::Span part;
        if (matchIndex >= 1 && matchIndex <= Count()) {
            const size_t match = static_cast<size_t>(matchIndex) - 1;
            whole = matches_->Group(match, 0);
            if (group >= 0) part = matches_->Group(match, static_cast<size_t>(group));
        }
        Text text;
        if (part.Matched()) text = platform::Utf16ToCp936(subject_.substr(part.start, part.end - part.start));
        if (position) {
            const std::size_t firstIndex = whole.Matched() ? whole.start : 0;
            *position = FindInConvertedText(SubjectText(), text, firstIndex, ignoreCase_) - 1;
        }
        return text;
    }

    std::optional<Text> Replace(const Text& replacement) override {
        const std::optional<std::u16string> replaced =
            regex_.Replace(subject_, platform::Cp936ToUtf16(replacement), platform::SubjectCheck::KnownValid);
        if (!replaced) return std::nullopt;
        return platform::Utf16ToCp936(*replaced);
    }

    Text Pattern() const override { return platform::Utf16ToCp936(pattern_); }

private:
    // The subject as program text, for the byte positions; converted on the
    // first request of a position only.
    const Text& SubjectText() {
        if (!subjectText_) subjectText_ = platform::Utf16ToCp936(subject_);
        return *subjectText_;
    }

    const std::u16string pattern_;
    const SubjectUnits units_;
    const std::u16string_view subject_;
    const bool ignoreCase_;
    const platform::Regex regex_;
    const std::optional<platform::RegexMatches> matches_;  // none: the pattern was rejected or the run failed
    std::optional<Text> subjectText_;
};

}  // namespace

std::unique_ptr<MatchRun> RunOverUnits(const Text& pattern, std::string_view subject, platform::RegexOptions options) {
    return std::make_unique<UnitRun>(platform::Cp936ToUtf16(pattern), subject, options);
}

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

}  // namespace ardelon

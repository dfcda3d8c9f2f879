// SPDX-License-Identifier: MIT
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "match/BytePattern.h"
#include "match/MatchRun.h"
#include "platform/regex/ByteRegex.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// The matches of a pattern that qualifies for the byte search, at byte
// offsets of the shared subject. Every match and group starts and ends
// between two characters (BytePattern.h), so the bytes of a group decode to
// exactly the units the run over units takes for it, and converting them
// back gives its text; only the texts read, and a position when one is
// asked for, are converted.
class ByteRun final : public MatchRun {
public:
    ByteRun(Text pattern, std::shared_ptr<const Text> subject, platform::RegexOptions options,
            platform::RegexMatches matches)
        : pattern_(std::move(pattern)), subject_(std::move(subject)), options_(options), matches_(std::move(matches)) {}

    bool Produced() const override { return true; }
    int Count() const override { return static_cast<int>(matches_.Count()); }
    int GroupCount() const override { return Count() > 0 ? matches_.GroupCount() : 0; }

    Text Read(int matchIndex, int group, int* position) override {
        platform::RegexMatches::Span whole;
        platform::RegexMatches::Span part;
        if (matchIndex >= 1 && matchIndex <= Count()) {
            const size_t match = static_cast<size_t>(matchIndex) - 1;
            whole = matches_.Group(match, 0);
            if (group >= 0) part = matches_.Group(match, static_cast<size_t>(group));
        }
        const std::string_view bytes(*subject_);
        Text text;
        if (part.Matched()) {
            // Bytes that form no character come back as "?", as from the units.
            text = platform::Utf16ToCp936(platform::Cp936ToUtf16(bytes.substr(part.start, part.end - part.start)));
        }
        if (position) {
            const std::size_t firstIndex = whole.Matched() ? platform::Cp936UnitCount(bytes.substr(0, whole.start)) : 0;
            *position = FindInConvertedText(SubjectText(), text, firstIndex, options_.ignoreCase) - 1;
        }
        return text;
    }

    // Rare enough to run the pattern once more, over the units, where the
    // replacement's "$" references and the converted text are read as there.
    std::optional<Text> Replace(const Text& replacement) override {
        if (!unitRun_) unitRun_ = RunOverUnits(pattern_, *subject_, options_);
        return unitRun_->Replace(replacement);
    }

    Text Pattern() const override { return pattern_; }  // ASCII: the same after conversion

private:
    // The subject as the run over units converts it back, for positions.
    const Text& SubjectText() {
        if (!subjectText_) subjectText_ = platform::Utf16ToCp936(platform::Cp936ToUtf16(*subject_));
        return *subjectText_;
    }

    const Text pattern_;
    const std::shared_ptr<const Text> subject_;
    const platform::RegexOptions options_;
    const platform::RegexMatches matches_;
    std::optional<Text> subjectText_;
    std::unique_ptr<MatchRun> unitRun_;
};

}  // namespace

std::unique_ptr<MatchRun> RunOverBytes(const Text& pattern, std::shared_ptr<const Text> subject,
                                       platform::RegexOptions options) {
    if (!RunsOverBytes(pattern)) return nullptr;
    const platform::ByteRegex regex(pattern, options);
    std::optional<platform::RegexMatches> matches = regex.FindAll(*subject);
    if (!matches) return nullptr;
    return std::make_unique<ByteRun>(pattern, std::move(subject), options, std::move(*matches));
}

}  // namespace ardelon

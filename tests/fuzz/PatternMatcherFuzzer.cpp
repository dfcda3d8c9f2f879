// SPDX-License-Identifier: MIT
// The pattern matcher with an arbitrary pattern and subject. Input: an option
// byte (two bits per option: omitted, false or true, in the order
// caseSensitive, multiline, global, quoteMarker), then the pattern and the
// subject separated by a zero byte. A pattern that may run over the
// subject's bytes is also run both ways, and the two must agree. Sizes are capped so that one input stays
// quick; the engine's limits must make a runaway pattern fail, never hang.
#include <cstdint>
#include <memory>
#include <optional>

#include "common/TextOps.h"
#include "match/BytePattern.h"
#include "match/MatchRun.h"
#include "match/PatternMatcher.h"
#include "platform/text/CodePage.h"
#include "tests/fuzz/FuzzInput.h"

namespace ardelon {
namespace {

using fuzz::FuzzInput;

constexpr size_t kMaxPattern = 256;
constexpr size_t kMaxSubject = 4096;

std::optional<bool> Option(uint8_t bits) {
    switch (bits & 3) {
        case 1:
            return false;
        case 2:
            return true;
        default:
            return std::nullopt;
    }
}

// A non-empty text read with its position: the bytes there are that text, the
// same up to letter case when the run ignored it. An empty one gets what the
// shared search gives for an empty sub-text: offset 0, or -2 past the end.
// The search for a sub-match starts where its whole match starts, so one that
// lies before it (captured in a look-behind, or before a \K) may not be found:
// `mayBeMissing` then lets the position be -2.
void CheckPosition(const Text& subjectText, const Text& text, int position, bool ignoreCase, bool mayBeMissing) {
    if (text.empty()) {
        FUZZ_REQUIRE(position == 0 || position == -2);
        return;
    }
    if (mayBeMissing && position == -2) return;
    FUZZ_REQUIRE(position >= 0);
    FUZZ_REQUIRE(static_cast<size_t>(position) + text.size() <= subjectText.size());
    FUZZ_REQUIRE(CompareText(subjectText.substr(static_cast<size_t>(position), text.size()), text, !ignoreCase) == 0);
}

// A pattern that qualifies for the byte run must read the same from it as
// from the run over units: every count, text, position and replacement.
void CompareRuns(const Text& pattern, const Text& subject, platform::RegexOptions options) {
    const auto bytes = RunOverBytes(pattern, std::make_shared<const Text>(subject), options);
    if (!bytes) return;  // or the byte run left the engine's bounds
    const auto units = RunOverUnits(pattern, subject, options);
    FUZZ_REQUIRE(bytes->Produced() == units->Produced());
    FUZZ_REQUIRE(bytes->Count() == units->Count());
    FUZZ_REQUIRE(bytes->GroupCount() == units->GroupCount());
    FUZZ_REQUIRE(bytes->Pattern() == units->Pattern());
    for (int i = 0; i <= units->Count() + 1; ++i) {
        for (int g = -1; g <= units->GroupCount() + 1; ++g) {
            int bytePosition = -7;
            int unitPosition = -7;
            FUZZ_REQUIRE(bytes->Read(i, g, &bytePosition) == units->Read(i, g, &unitPosition));
            FUZZ_REQUIRE(bytePosition == unitPosition);
        }
    }
    FUZZ_REQUIRE(bytes->Replace("<$1$&>") == units->Replace("<$1$&>"));
}

}  // namespace
}  // namespace ardelon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ardelon;
    FuzzInput in(data, size);
    const uint8_t options = in.Byte();
    const Text pattern = in.Field();
    const Text subject = in.Field();
    if (pattern.size() > kMaxPattern || subject.size() > kMaxSubject) return 0;

    const std::optional<bool> caseSensitive = Option(options);
    const std::optional<bool> multiline = Option(options >> 2);
    const std::optional<bool> global = Option(options >> 4);
    const std::optional<bool> quoteMarker = Option(options >> 6);
    const bool ignoreCase = !caseSensitive.value_or(false);

    const Text settled = quoteMarker.value_or(false) ? RestoreQuotes(pattern) : pattern;
    if (RunsOverBytes(settled)) {
        CompareRuns(settled, subject, {ignoreCase, multiline.value_or(true), global.value_or(true)});
    }

    PatternMatcher matcher;
    const bool produced = matcher.Create(pattern, subject, caseSensitive, multiline, global, quoteMarker);
    const int count = matcher.MatchCount();
    const int groups = matcher.SubMatchCount();
    FUZZ_REQUIRE(count >= 0);
    FUZZ_REQUIRE(groups >= 0);
    FUZZ_REQUIRE(matcher.MatchText(0).empty());
    FUZZ_REQUIRE(matcher.MatchText(-1).empty());
    FUZZ_REQUIRE(matcher.MatchText(count + 1).empty());
    FUZZ_REQUIRE(matcher.SubMatchText(1, 0).empty());
    FUZZ_REQUIRE(matcher.SubMatchText(1, groups + 1).empty());
    if (!produced) {
        FUZZ_REQUIRE(count == 0 && groups == 0);
        FUZZ_REQUIRE(matcher.Replace("x").empty());
        return 0;
    }
    if (!global.value_or(true)) FUZZ_REQUIRE(count <= 1);
    if (count == 0) FUZZ_REQUIRE(groups == 0);

    // Positions count bytes of the subject as it comes back from the engine:
    // bytes that form no character have become "?". The byte 0x80 is the
    // euro sign to the converter but a lead byte to the text search, which
    // then walks past the character after it; positions are checked only in
    // subjects without one.
    const Text subjectText = platform::Utf16ToCp936(platform::Cp936ToUtf16(subject));
    const bool searchable = subjectText.find('\x80') == Text::npos;
    for (int i = 1; i <= count; ++i) {
        int position = -1;
        const Text match = matcher.MatchText(i, &position);
        if (searchable) CheckPosition(subjectText, match, position, ignoreCase, false);
        for (int k = 1; k <= groups; ++k) {
            int subPosition = -1;
            const Text part = matcher.SubMatchText(i, k, &subPosition);
            if (searchable) CheckPosition(subjectText, part, subPosition, ignoreCase, true);
        }
    }

    // Each match put back for itself gives the subject again.
    FUZZ_REQUIRE(matcher.Replace("$&") == subjectText);
    if (!quoteMarker.value_or(false)) {
        const Text patternText = platform::Utf16ToCp936(platform::Cp936ToUtf16(pattern));
        FUZZ_REQUIRE(matcher.PatternText() == patternText);
    }
    return 0;
}

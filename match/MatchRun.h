// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "common/Types.h"
#include "platform/regex/RegexEngine.h"

namespace ardelon {

// The matches of one Create of PatternMatcher, and the texts and positions
// read from them. Two ways of running give the same results: over the
// subject's UTF-16 units (any pattern), or over its bytes (the patterns of
// BytePattern.h), which neither decodes nor copies the subject.
class MatchRun {
public:
    virtual ~MatchRun() = default;

    // False when the pattern was rejected or the run failed: no matches.
    virtual bool Produced() const = 0;
    virtual int Count() const = 0;
    // Capture groups per match, 0 when there are no matches.
    virtual int GroupCount() const = 0;
    // Group `group` (0 = the whole match, below 0 none) of match `matchIndex`
    // (1-based) as program text; the empty text when there is none. With
    // `position`, its 0-based byte offset as the shared text search finds
    // it in the subject as converted back from its units, searching from the
    // byte offset equal to the whole match's UTF-16 offset.
    virtual Text Read(int matchIndex, int group, int* position) = 0;
    // The subject with every match replaced, as Regex::Replace reads `replacement`.
    virtual std::optional<Text> Replace(const Text& replacement) = 0;
    // The pattern as handed to the engine, as program text.
    virtual Text Pattern() const = 0;
};

// Over the UTF-16 units of `subject`, which is not kept.
std::unique_ptr<MatchRun> RunOverUnits(const Text& pattern, std::string_view subject, platform::RegexOptions options);

// Over the bytes of `subject`, which the run shares. Null when the pattern
// does not qualify (RunsOverBytes), or when the byte run did not finish
// within the engine's bounds: then only the run over units gives the result.
std::unique_ptr<MatchRun> RunOverBytes(const Text& pattern, std::shared_ptr<const Text> subject,
                                       platform::RegexOptions options);

// The shared forward search over a subject text converted back from its
// units, stepping over characters as the converter made them (0x80, the
// euro sign, is one byte there, where the text operations take every byte
// from 0x80 up for a lead byte): a search from the byte offset equal to a
// UTF-16 index lands on the converted characters. 1-based; -1 when not found.
int FindInConvertedText(std::string_view text, std::string_view sub, std::size_t from, bool ignoreCase);

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelon::platform {

// Whether the engine checks a subject for valid UTF-16 (no unpaired
// surrogate) before it searches it. The check reads the whole subject, which
// for a page of megabytes costs more than the search.
enum class SubjectCheck {
    Check,
    KnownValid,  // the caller vouches for it, as for the code-page converter's output
};

struct RegexOptions {
    bool ignoreCase = false;
    bool multiline = false;  // "^" and "$" also at line feeds
    bool global = false;     // all matches, else only the first
};

// The matches of one run. Offsets count code units of the subject: UTF-16
// units for Regex, bytes for ByteRegex.
class RegexMatches {
public:
    static constexpr size_t kNoGroup = static_cast<size_t>(-1);

    // Start and end (exclusive) of a match or group; both kNoGroup when the
    // group took no part in the match.
    struct Span {
        size_t start = kNoGroup;
        size_t end = kNoGroup;
        bool Matched() const { return start != kNoGroup; }
    };

    size_t Count() const;
    // Capture groups per match, group 0 (the whole match) not counted.
    int GroupCount() const;
    // Group 0 is the whole match. Out of range gives an unmatched span.
    Span Group(size_t match, size_t group) const;

private:
    friend class Regex;
    friend class ByteRegex;
    explicit RegexMatches(int groupCount) : groupCount_(groupCount) {}

    int groupCount_ = 0;
    std::vector<size_t> offsets_;  // (groupCount_ + 1) start/end pairs per match
};

// A compiled regular expression with the meaning of the classic script
// engines' patterns: "." matches anything but a line feed, "\w" is the ASCII
// word characters, "$" without multi-line mode only at the very end, "\uXXXX"
// names a UTF-16 unit, lazy quantifiers, ignore-case over all of Unicode.
// Compiled once, it may be run from several threads at the same time.
//
// Failures (a rejected pattern, a subject that is not valid UTF-16, a run
// that exceeds the engine's limits) are reported through the results only.
class Regex {
public:
    Regex(std::u16string_view pattern, RegexOptions options);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // False when the engine rejected the pattern.
    bool Valid() const;
    int CaptureCount() const;

    // All matches when global, else the first; an empty match never repeats
    // at the same place. Nullopt when the pattern was rejected or the run failed
    // (an invalid subject among the reasons, unless vouched for: then it must
    // be valid).
    std::optional<RegexMatches> FindAll(std::u16string_view subject, SubjectCheck check = SubjectCheck::Check) const;

    // The subject with the matches of FindAll replaced. In the replacement,
    // "$1".."$99" stand for a group (empty when it took no part), "$&" for the
    // match, "$`" and "$'" for the text before and after it, "$$" for "$";
    // any other "$" is kept as written.
    std::optional<std::u16string> Replace(std::u16string_view subject, std::u16string_view replacement,
                                          SubjectCheck check = SubjectCheck::Check) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    bool global_ = false;
};

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 16
#include "platform/regex/RegexEngine.h"

#include <pcre2.h>

#include <algorithm>
#include <cstdint>

#include "platform/regex/PcreSearch.h"

namespace ardelon::platform {
namespace {

PCRE2_SPTR16 Units(std::u16string_view text) { return reinterpret_cast<PCRE2_SPTR16>(text.data()); }

// The number of code units of the character at `at`: a surrogate pair is one.
size_t CharLength(std::u16string_view text, size_t at) {
    if (at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF) {
        return 2;
    }
    return 1;
}

// The start of the match attempt that was running last, as the locating
// pattern's callout reports it.
int RecordAttempt(pcre2_callout_block* block, void* data) {
    *static_cast<size_t*>(data) = block->start_match;
    return 0;
}

// Where the search from `start` that ran out of steps was when it did: the
// locating pattern (the pattern behind a callout) runs the same attempts in
// the same order and reports each start; the last one reported is where it
// ran out, or where it matched. Every attempt before it failed, whichever way
// the engine counts the steps of the two patterns. Charged to the budget like
// a search; none when the budget is spent.
std::optional<size_t> LocateAttempt(const pcre2_code* locator, std::u16string_view subject, size_t start,
                                    const MatchResources& resources, uint64_t& budget) {
    const auto allowed = static_cast<uint32_t>(std::min<uint64_t>(kMatchLimit, budget));
    if (allowed == 0) return std::nullopt;
    budget -= allowed;
    size_t attempt = start;
    pcre2_set_match_limit(resources.Context(), allowed);
    pcre2_set_callout(resources.Context(), RecordAttempt, &attempt);
    pcre2_match(locator, Units(subject), subject.size(), start, PCRE2_NO_UTF_CHECK, resources.Data(),
                resources.Context());
    pcre2_set_callout(resources.Context(), nullptr, nullptr);
    return attempt;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// True when the pattern may recurse or call a group as a subroutine: (?R),
// (?1), (?+1), (?-1), (?&name), (?P>name), \g<...> or \g'...'. The JIT's steps
// get dearer the deeper such calls nest, so its step limit no longer bounds
// its time: (|(?1))x over "yx" took 0.2 seconds for 10 thousand steps and 22
// seconds for 100 thousand, where the interpreter stops at once because the
// recursion makes no progress. Such patterns run on the interpreter. Text that
// merely looks like a call (escaped, or in a class) costs speed, nothing else.
bool CallsGroups(std::u16string_view pattern) {
    auto at = [&pattern](size_t i) { return i < pattern.size() ? pattern[i] : u'\0'; };
    for (size_t i = 0; i + 2 < pattern.size(); ++i) {
        const char16_t a = pattern[i];
        const char16_t b = pattern[i + 1];
        const char16_t c = pattern[i + 2];
        if (a == u'(' && b == u'?') {
            if (c == u'R' || c == u'&' || IsDigit(c)) return true;
            if ((c == u'+' || c == u'-') && IsDigit(at(i + 3))) return true;
            if (c == u'P' && at(i + 3) == u'>') return true;
        }
        if (a == u'\\' && b == u'g' && (c == u'<' || c == u'\'')) return true;
    }
    return false;
}

void AppendGroup(std::u16string& out, std::u16string_view subject, RegexMatches::Span span) {
    if (span.Matched()) out.append(subject.substr(span.start, span.end - span.start));
}

// Appends `replacement` for match `index`, resolving its "$" references.
void AppendReplacement(std::u16string& out, std::u16string_view subject, const RegexMatches& matches, size_t index,
                       std::u16string_view replacement) {
    const RegexMatches::Span whole = matches.Group(index, 0);
    const int groups = matches.GroupCount();
    for (size_t k = 0; k < replacement.size(); ++k) {
        const char16_t c = replacement[k];
        if (c != u'$' || k + 1 >= replacement.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = replacement[k + 1];
        if (next == u'$') {
            out.push_back(u'$');
            ++k;
        } else if (next == u'&') {
            AppendGroup(out, subject, whole);
            ++k;
        } else if (next == u'`') {
            out.append(subject.substr(0, whole.start));
            ++k;
        } else if (next == u'\'') {
            out.append(subject.substr(whole.end));
            ++k;
        } else if (IsDigit(next)) {
            // Two digits when they name an existing group, else one digit.
            const int one = next - u'0';
            const bool twoDigits = k + 2 < replacement.size() && IsDigit(replacement[k + 2]);
            const int two = twoDigits ? one * 10 + (replacement[k + 2] - u'0') : -1;
            if (two >= 1 && two <= groups) {
                AppendGroup(out, subject, matches.Group(index, static_cast<size_t>(two)));
                k += 2;
            } else if (one >= 1 && one <= groups) {
                AppendGroup(out, subject, matches.Group(index, static_cast<size_t>(one)));
                k += 1;
            } else {
                out.push_back(c);
            }
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

// ---- RegexMatches ----------------------------------------------------------

size_t RegexMatches::Count() const { return offsets_.size() / (2 * (static_cast<size_t>(groupCount_) + 1)); }

int RegexMatches::GroupCount() const { return groupCount_; }

RegexMatches::Span RegexMatches::Group(size_t match, size_t group) const {
    if (match >= Count() || group > static_cast<size_t>(groupCount_)) return {};
    const size_t at = 2 * (match * (static_cast<size_t>(groupCount_) + 1) + group);
    return {offsets_[at], offsets_[at + 1]};
}

// ---- Regex -----------------------------------------------------------------

struct Regex::Compiled {
    pcre2_code* code = nullptr;
    // The same pattern behind a callout at the start of every attempt, which
    // tells where a search that ran out of steps was; null when the pattern
    // cannot be wrapped (it starts with a "(*" setting, or its end escapes
    // the wrapping group's closing parenthesis).
    pcre2_code* locator = nullptr;
    ~Compiled() {
        pcre2_code_free(locator);
        pcre2_code_free(code);
    }
};

Regex::Regex(std::u16string_view pattern, RegexOptions options) : global_(options.global) {
    // UTF mode makes ignore-case fold every script; without PCRE2_UCP the
    // classes \w, \d, \s and \b stay ASCII. "\C" is refused because it could
    // end a match inside a surrogate pair, which the unchecked follow-up
    // searches must never start from.
    const uint32_t flags = OptionFlags(options) | PCRE2_UTF;
    pcre2_code* code = CompileWithLineFeeds(Units(pattern), pattern.size(), flags);
    pcre2_code* locator = nullptr;
    if (code && pattern.substr(0, 2) != u"(*") {
        const std::u16string wrapped = u"(?C1)(?:" + std::u16string(pattern) + u")";
        locator = CompileWithLineFeeds(Units(wrapped), wrapped.size(), flags);
        // The wrapped pattern must have the same groups, else its end escaped the wrapping.
        uint32_t groups = 0;
        uint32_t wrappedGroups = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
        if (locator) pcre2_pattern_info(locator, PCRE2_INFO_CAPTURECOUNT, &wrappedGroups);
        if (locator && groups != wrappedGroups) {
            pcre2_code_free(locator);
            locator = nullptr;
        }
    }
    if (!code) return;
    // When the JIT is unavailable here, pcre2_match() falls back to the interpreter.
    if (!CallsGroups(pattern)) {
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        if (locator) pcre2_jit_compile(locator, PCRE2_JIT_COMPLETE);
    }
    compiled_ = std::make_unique<Compiled>();
    compiled_->code = code;
    compiled_->locator = locator;
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::Valid() const { return compiled_ != nullptr; }

int Regex::CaptureCount() const {
    if (!compiled_) return 0;
    uint32_t count = 0;
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int>(count);
}

std::optional<RegexMatches> Regex::FindAll(std::u16string_view subject, SubjectCheck check) const {
    if (!compiled_) return std::nullopt;
    const pcre2_code* code = compiled_->code;
    MatchResources resources(code);
    if (!resources.Ready()) return std::nullopt;

    RegexMatches matches(CaptureCount());
    const size_t pairs = static_cast<size_t>(matches.GroupCount()) + 1;
    // The first search checks the whole subject for valid UTF-16 (unless the
    // caller vouched for it); the later ones skip that check, which would
    // otherwise rescan from each offset.
    uint32_t checkFlag = check == SubjectCheck::KnownValid ? PCRE2_NO_UTF_CHECK : 0;
    uint64_t budget = kRunBaseSteps + kRunStepsPerUnit * subject.size();
    size_t start = 0;
    while (start <= subject.size()) {
        int rc = Search(code, subject, start, checkFlag, resources, budget);
        if (rc == PCRE2_ERROR_MATCHLIMIT && compiled_->locator && budget > 0) {
            // No match starts before the attempt that ran out of steps; that
            // attempt alone, anchored at its start, either ends within the
            // limit after all (should the engine have counted earlier
            // attempts' steps with it) or is skipped.
            checkFlag = PCRE2_NO_UTF_CHECK;  // a search that ran out of steps had checked the subject
            const std::optional<size_t> attempt = LocateAttempt(compiled_->locator, subject, start, resources, budget);
            if (!attempt) return std::nullopt;
            rc = Search(code, subject, *attempt, checkFlag | PCRE2_ANCHORED, resources, budget);
            if (rc == PCRE2_ERROR_NOMATCH || (rc == PCRE2_ERROR_MATCHLIMIT && budget > 0)) {
                start = *attempt + (*attempt < subject.size() ? CharLength(subject, *attempt) : 1);
                continue;
            }
        }
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return std::nullopt;
        checkFlag = PCRE2_NO_UTF_CHECK;

        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(resources.Data());
        const uint32_t filled = pcre2_get_ovector_count(resources.Data());
        for (size_t g = 0; g < pairs; ++g) {
            const bool set = g < filled && ovector[2 * g] != PCRE2_UNSET;
            matches.offsets_.push_back(set ? ovector[2 * g] : RegexMatches::kNoGroup);
            matches.offsets_.push_back(set ? ovector[2 * g + 1] : RegexMatches::kNoGroup);
        }
        if (!global_) break;

        // Go on from the end of the match; after an empty match, one
        // character further, so the same empty match is never found again.
        const size_t matchStart = ovector[0];
        const size_t matchEnd = ovector[1];
        size_t next = matchEnd;
        if (matchEnd <= matchStart || next <= start) {
            const size_t from = next > start ? next : start;
            next = from + (from < subject.size() ? CharLength(subject, from) : 1);
        }
        start = next;
    }
    return matches;
}

std::optional<std::u16string> Regex::Replace(std::u16string_view subject, std::u16string_view replacement,
                                             SubjectCheck check) const {
    std::optional<RegexMatches> matches = FindAll(subject, check);
    if (!matches) return std::nullopt;
    std::u16string out;
    out.reserve(subject.size());
    size_t copied = 0;
    for (size_t i = 0; i < matches->Count(); ++i) {
        const RegexMatches::Span whole = matches->Group(i, 0);
        if (whole.start < copied) continue;  // cannot happen: matches never overlap
        out.append(subject.substr(copied, whole.start - copied));
        AppendReplacement(out, subject, *matches, i, replacement);
        copied = whole.end;
    }
    out.append(subject.substr(copied));
    return out;
}

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/regex/UserPattern.h"

#include <pcre2.h>

#include "platform/regex/PcreSearch.h"
#include "platform/text/Utf8Check.h"

namespace ardelon::platform {
namespace {

// The length of the UTF-8 character that begins with `lead`.
size_t CharacterLength(unsigned char lead) {
    // The tests run from the highest lead down, so the first that holds gives the length: 0xE4
    // fails 0xF0 and passes 0xE0, giving 3. The byte must begin a character of well-formed text; a
    // continuation byte such as 0x85 would count as 1.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The part of `utf8` before its first ill-formed sequence.
std::string_view WellFormedPart(std::string_view utf8) { return utf8.substr(0, WellFormedUtf8Length(utf8)); }

// Takes a failed search's code, not "no match". Every error but the two memory ones counts as
// running out of steps.
PatternRunEnd EndOf(int rc) {
    if (rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY) return PatternRunEnd::OutOfMemory;
    return PatternRunEnd::OutOfSteps;
}

}  // namespace

// Owns the compiled pattern. A null `code` may be freed too, so a rejected pattern needs no
// cleanup of its own.
struct UserPattern::Compiled {
    pcre2_code* code = nullptr;
    uint32_t piece = 0;      // the group each match gives
    bool keepEmpty = false;  // an empty or unset piece counts too
    ~Compiled() { pcre2_code_free(code); }
};

// These members are defined here because destroying the unique_ptr needs the complete Compiled. A
// moved-from pattern holds null and must not be run.
UserPattern::UserPattern(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
UserPattern::~UserPattern() = default;
UserPattern::UserPattern(UserPattern&&) noexcept = default;
UserPattern& UserPattern::operator=(UserPattern&&) noexcept = default;

std::optional<UserPattern> UserPattern::Compile(std::string_view utf8, std::string& error) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    auto compiled = std::make_unique<Compiled>();
    // The pattern itself is checked as UTF-8 here, so ill-formed bytes are rejected like a syntax
    // error. The offset counts bytes, not characters.
    compiled->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), PCRE2_UTF, &code, &offset, nullptr);
    if (!compiled->code) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(code, message, sizeof message) < 0) message[0] = 0;
        error = reinterpret_cast<const char*>(message) + std::string(" at offset ") + std::to_string(offset);
        return std::nullopt;
    }
    // Without the JIT (not on every machine) the interpreter runs.
    pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
    uint32_t groups = 0;
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    const int named = pcre2_substring_number_from_name(compiled->code, reinterpret_cast<PCRE2_SPTR>("url"));
    // The lookup gives a negative number when no group has the name. So "(a)(?<url>b)" yields
    // group 2, "(a)(b)" group 1 and "ab" group 0, the whole match.
    compiled->piece = named > 0 ? static_cast<uint32_t>(named) : (groups > 0 ? 1 : 0);
    return UserPattern(std::move(compiled));
}

std::optional<UserPattern> UserPattern::CompileProgramPattern(std::string_view utf8, RegexOptions options) {
    auto compiled = std::make_unique<Compiled>();
    compiled->code =
        CompileWithLineFeeds(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), OptionFlags(options) | PCRE2_UTF);
    if (!compiled->code) return std::nullopt;
    pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
    uint32_t groups = 0;
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    // A group named "url" has no special standing here, unlike in Compile.
    compiled->piece = groups > 0 ? 1 : 0;
    compiled->keepEmpty = true;
    return UserPattern(std::move(compiled));
}

PatternPieces UserPattern::Pieces(std::string_view utf8, const std::function<bool()>& stop) const {
    return Pieces(Utf8Subject{utf8}, stop);
}

PatternPieces UserPattern::Pieces(Utf8Subject subject, const std::function<bool()>& stop) const {
    PatternPieces run;
    // Each view is copied into a string, so the pieces outlive the subject.
    run.end = EachPiece(
        subject, [&run](std::string_view piece) { run.pieces.emplace_back(piece); }, stop);
    return run;
}

PatternRunEnd UserPattern::EachPiece(std::string_view utf8, const std::function<void(std::string_view piece)>& take,
                                     const std::function<bool()>& stop) const {
    return EachPiece(Utf8Subject{utf8}, take, stop);
}

PatternRunEnd UserPattern::EachPiece(Utf8Subject text, const std::function<void(std::string_view piece)>& take,
                                     const std::function<bool()>& stop) const {
    // Made anew for each run, so that runs on several threads share only the compiled pattern.
    const MatchResources resources(compiled_->code);
    if (!resources.Ready()) return PatternRunEnd::OutOfMemory;
    // Checked once here, unless the decoder already has, so that no search
    // checks the whole subject again.
    const std::string_view subject = text.wellFormed ? text.bytes : WellFormedPart(text.bytes);
    uint64_t budget = kRunBaseSteps + kRunStepsPerUnit * subject.size();
    size_t start = 0;
    // The end itself is searched too, so an empty subject gets one search and an empty match after
    // the last character is found.
    while (start <= subject.size()) {
        if (stop && stop()) return PatternRunEnd::Stopped;
        const int found = Search(compiled_->code, subject, start, PCRE2_NO_UTF_CHECK, resources, budget);
        if (found == PCRE2_ERROR_NOMATCH) break;
        if (found < 0) return EndOf(found);
        const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(resources.Data());
        const PCRE2_SIZE from = spans[2 * compiled_->piece];
        const PCRE2_SIZE to = spans[2 * compiled_->piece + 1];
        // An unset group is tested first, since its offsets are no positions in the subject.
        if (from != PCRE2_UNSET && to > from) {
            take(subject.substr(from, to - from));
        } else if (compiled_->keepEmpty) {
            take(std::string_view());
        }
        // An empty match moves on by one character, so it never repeats.
        if (spans[1] > spans[0]) {
            // The next search begins after the whole match, not after the piece: "a(b)c" on
            // "abcabc" gives the piece at 1 to 2, then goes on from 3.
            start = spans[1];
        } else if (spans[1] < subject.size()) {
            // The step must cover a whole character, because the unchecked search needs a start on
            // a character boundary. An empty match at 4 before a three-byte character goes on from
            // 7.
            start = spans[1] + CharacterLength(static_cast<unsigned char>(subject[spans[1]]));
        } else {
            // After an empty match at the end `start` could not grow, and the loop would repeat it
            // forever.
            break;
        }
    }
    return PatternRunEnd::Whole;
}

std::optional<bool> UserPattern::Finds(std::string_view utf8) const {
    const MatchResources resources(compiled_->code);
    if (!resources.Ready()) return std::nullopt;
    const std::string_view subject = WellFormedPart(utf8);
    uint64_t budget = kRunBaseSteps + kRunStepsPerUnit * subject.size();
    // One search from the start settles the answer, so neither the piece nor keepEmpty matters: an
    // empty match counts as found.
    const int found = Search(compiled_->code, subject, 0, PCRE2_NO_UTF_CHECK, resources, budget);
    if (found == PCRE2_ERROR_NOMATCH) return false;
    if (found < 0) return std::nullopt;
    return true;
}

}  // namespace ardelon::platform

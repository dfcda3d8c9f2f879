// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/regex/ByteRegex.h"

#include <pcre2.h>

#include <cstdint>

#include "platform/regex/PcreSearch.h"

namespace ardelon::platform {

// Byte-wide counterpart of Regex: the constructor compiles the pattern once into an owned PCRE2
// code, and FindAll() walks the subject with Search() from PcreSearch.h, copying each match's
// offsets into a RegexMatches. Match data, stack and step budget are made anew for each run, so
// concurrent runs share just the compiled code. A null compiled_ marks a rejected pattern.
struct ByteRegex::Compiled {
    pcre2_code* code = nullptr;
    ~Compiled() { pcre2_code_free(code); }
};

ByteRegex::ByteRegex(std::string_view pattern, RegexOptions options) : global_(options.global) {
    // Not UTF: every byte is a character of its own.
    pcre2_code* code = CompileWithLineFeeds(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                            OptionFlags(options) | PCRE2_NEVER_UTF);
    if (!code) return;
    // The result can be ignored: without JIT code pcre2_match() uses the interpreter.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    compiled_ = std::make_unique<Compiled>();
    compiled_->code = code;
}

// Defaulted here because unique_ptr can delete Compiled only where the type is complete.
ByteRegex::~ByteRegex() = default;
ByteRegex::ByteRegex(ByteRegex&&) noexcept = default;
ByteRegex& ByteRegex::operator=(ByteRegex&&) noexcept = default;

bool ByteRegex::Valid() const { return compiled_ != nullptr; }

std::optional<RegexMatches> ByteRegex::FindAll(std::string_view subject) const {
    if (!compiled_) return std::nullopt;
    const pcre2_code* code = compiled_->code;
    MatchResources resources(code);
    if (!resources.Ready()) return std::nullopt;

    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    RegexMatches matches(static_cast<int>(groups));
    const size_t pairs = static_cast<size_t>(groups) + 1;
    // A subject of 1000 bytes gets 40,000,000 + 1000 * 1000 = 41,000,000 steps.
    uint64_t budget = kRunBaseSteps + kRunStepsPerUnit * subject.size();
    size_t start = 0;
    // The end itself is searched too, since an empty match can lie there.
    while (start <= subject.size()) {
        const int rc = Search(code, subject, start, 0, resources, budget);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return std::nullopt;

        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(resources.Data());
        const uint32_t filled = pcre2_get_ovector_count(resources.Data());
        for (size_t g = 0; g < pairs; ++g) {
            // "(a)|b" over "b" stores 0, 1 for the match and kNoGroup twice for group 1.
            const bool set = g < filled && ovector[2 * g] != PCRE2_UNSET;
            matches.offsets_.push_back(set ? ovector[2 * g] : RegexMatches::kNoGroup);
            matches.offsets_.push_back(set ? ovector[2 * g + 1] : RegexMatches::kNoGroup);
        }
        if (!global_) break;
        // On from the end of the match; after an empty one, a byte further.
        const size_t matchEnd = ovector[1];
        // "a*" over "baa" matches 0-0, 1-3 and 3-3; start goes 0, 1, 3, 4, and 4 ends the loop.
        start = matchEnd > ovector[0] && matchEnd > start ? matchEnd : std::max(matchEnd, start) + 1;
    }
    return matches;
}

}  // namespace ardelon::platform

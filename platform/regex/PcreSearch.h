// SPDX-License-Identifier: MIT
// The search step that the engine's two code unit widths share, and the
// user's patterns with them: the bounds of one search and of a run, and the
// resources one run needs. The includer
// defines PCRE2_CODE_UNIT_WIDTH and includes <pcre2.h> first; each gets these
// helpers over the functions of its own width (internal linkage).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/regex/RegexEngine.h"

namespace ardelon::platform {
namespace {

// The compile flags of the program's options that both widths share: the
// \u and \x forms of JavaScript, "\C" refused (it could end a match inside a
// character), and "$" only at the very end unless multiline.
inline uint32_t OptionFlags(const RegexOptions& options) {
    uint32_t flags = PCRE2_ALT_BSUX | PCRE2_NEVER_BACKSLASH_C;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    flags |= options.multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    return flags;
}

// Compiles `pattern` with only a line feed ending a line, for "." as well as
// for "^" and "$"; null when it does not compile.
inline pcre2_code* CompileWithLineFeeds(PCRE2_SPTR pattern, PCRE2_SIZE length, uint32_t flags) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context) return nullptr;
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(pattern, length, flags, &error, &errorOffset, context);
    pcre2_compile_context_free(context);
    return code;
}

// The JIT's own stack grows from 32 KiB up to 8 MiB of reserved address space;
// that covers deep backtracking over subjects of many megabytes.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;

// Bounds, so that a runaway pattern fails instead of eating the machine. One
// search (one pcre2_match call) may take the engine's usual 10 million steps;
// the interpreter, which runs when the JIT is unavailable or its stack ran
// out, also gets at most 256 MiB of backtracking memory (in KiB).
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;

// A global run makes one search per match, and a pattern that backtracks
// heavily before each short match multiplies the step limit by the number of
// matches: (a|aa)*c|. took seconds over a few thousand a's, and its time grows
// with their number. So the run as a whole has a budget too, four searches'
// worth (a skipped attempt, below, takes three) plus a share per code unit of the subject, which keeps its work linear
// in the subject's length. The engine does not tell how many steps a search took, so each search first gets
// kFirstSearchLimit steps and is retried with ten times as many while it runs out, up to kMatchLimit, and the run is
// charged every limit it tried. A search that ends within the first limit is
// charged no more than the share of one unit, and every search but the last
// moves on by a unit at least, so ordinary runs never reach the budget.
//
// A search that runs out of steps does not end the run: one attempt that
// cannot finish (a picture element that misses the pattern only at its end,
// before megabytes without a line feed, lets ".*?" try every place up to the
// line's end) must not discard the matches before it, nor those after it.
// The run finds where that attempt started and skips that start position
// (see FindAll): every match whose own attempt ends within the step limit is
// found, as a linear scan finds it. Only when the run's budget is spent does
// the run fail.
constexpr uint32_t kFirstSearchLimit = 1000;
constexpr uint64_t kRunBaseSteps = 4ULL * kMatchLimit;
constexpr uint64_t kRunStepsPerUnit = kFirstSearchLimit;

// Everything one run needs for itself, so that runs on several threads never
// share mutable engine state.
class MatchResources {
public:
    explicit MatchResources(const pcre2_code* code)
        : data_(pcre2_match_data_create_from_pattern(code, nullptr)),
          context_(pcre2_match_context_create(nullptr)),
          jitStack_(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr)) {
        if (context_) {
            pcre2_set_heap_limit(context_, kHeapLimitKiB);
            // Without a stack of its own the JIT uses a 32 KiB default.
            if (jitStack_) pcre2_jit_stack_assign(context_, nullptr, jitStack_);
        }
    }
    ~MatchResources() {
        pcre2_jit_stack_free(jitStack_);
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
    }
    MatchResources(const MatchResources&) = delete;
    MatchResources& operator=(const MatchResources&) = delete;

    bool Ready() const { return data_ && context_; }
    pcre2_match_data* Data() const { return data_; }
    pcre2_match_context* Context() const { return context_; }

private:
    pcre2_match_data* data_;
    pcre2_match_context* context_;
    pcre2_jit_stack* jitStack_;
};

// One search from `start`, charged to what is left of the run's `budget`.
// Yields pcre2_match's result; PCRE2_ERROR_MATCHLIMIT when the search needs
// more than kMatchLimit steps or than the budget holds.
template <typename Unit>
int Search(const pcre2_code* code, std::basic_string_view<Unit> subject, size_t start, uint32_t flags,
           const MatchResources& resources, uint64_t& budget) {
    static_assert(sizeof(Unit) * 8 == PCRE2_CODE_UNIT_WIDTH);
    const auto units = reinterpret_cast<PCRE2_SPTR>(subject.data());
    for (uint32_t limit = kFirstSearchLimit;; limit = std::min(limit * 10, kMatchLimit)) {
        const auto allowed = static_cast<uint32_t>(std::min<uint64_t>(limit, budget));
        if (allowed == 0) return PCRE2_ERROR_MATCHLIMIT;
        budget -= allowed;
        pcre2_set_match_limit(resources.Context(), allowed);
        int rc = pcre2_match(code, units, subject.size(), start, flags, resources.Data(), resources.Context());
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            // This one search needs more stack than the JIT has: let the
            // interpreter, bounded by its heap limit, try it.
            rc = pcre2_match(code, units, subject.size(), start, flags | PCRE2_NO_JIT, resources.Data(),
                             resources.Context());
        }
        if (rc != PCRE2_ERROR_MATCHLIMIT || limit == kMatchLimit) return rc;
    }
}

}  // namespace
}  // namespace ardelon::platform

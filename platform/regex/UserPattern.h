// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex/RegexEngine.h"

namespace ardelon::platform {

// How a run of a pattern over a text ended.
enum class PatternRunEnd {
    Whole,        // every match was found
    OutOfSteps,   // a search or the run as a whole passed its step bound
    OutOfMemory,  // a search passed its memory bound
    Stopped,      // the caller's stop asked for the end
};

// The pieces of a run, in order, and how it ended: when not whole, the pieces
// are those of the matches before that point.
struct PatternPieces {
    std::vector<std::string> pieces;
    PatternRunEnd end = PatternRunEnd::Whole;
};

// UTF-8 text to run a pattern over. `wellFormed` says that the program's own
// decoder wrote it, or checked it whole while decoding it (a page's text), so
// the run need not check it again; text from anywhere else leaves it false
// and is read up to its first ill-formed sequence.
struct Utf8Subject {
    std::string_view bytes;
    bool wellFormed = false;
};

// A regular expression a user wrote, with the engine's own syntax and
// meaning (PCRE2, UTF mode: "." and classes read characters, not bytes), run
// over UTF-8 text. Each match gives one piece: the group named "url" when the
// pattern has one, else group 1 when it has groups, else the whole match.
// Compiled once, it may be run from several threads at the same time.
class UserPattern {
public:
    // The pattern `utf8`; none, with the engine's message and the offset it
    // points at in `error` ("missing closing parenthesis at offset 4"), when
    // the engine rejects it.
    static std::optional<UserPattern> Compile(std::string_view utf8, std::string& error);
    // One of the program's own patterns, `utf8`, with the meaning the window's
    // matcher gives it over UTF-16 (RegexEngine.h: "\\uXXXX", "$" only at the
    // very end unless multi-line, "\\w" ASCII's, line feeds end lines) and
    // `options`' letter case and lines, always every match. Every match gives
    // its group 1, the empty text when that group took no part: the matches
    // count as the window counts them. None when the engine rejects it.
    static std::optional<UserPattern> CompileProgramPattern(std::string_view utf8, RegexOptions options);
    ~UserPattern();
    UserPattern(UserPattern&&) noexcept;
    UserPattern& operator=(UserPattern&&) noexcept;

    // The pieces of every match in `utf8`, in order; a match whose piece took
    // no part or is empty gives none. A subject that is not valid UTF-8 is
    // read up to its first ill-formed sequence. The run has the bounds of the
    // program's own patterns: one search at most 10 million steps and 256 MiB
    // of backtracking memory, the run as a whole a budget of steps that grows
    // with the length of `utf8`; passing one ends the run there. `stop`, when
    // given, is asked before each search and ends the run when it says so.
    PatternPieces Pieces(std::string_view utf8, const std::function<bool()>& stop = {}) const;
    PatternPieces Pieces(Utf8Subject subject, const std::function<bool()>& stop = {}) const;
    // Whether the pattern matches anywhere in `utf8` (read as Pieces reads
    // it, with the bounds of one run); nothing when a bound ended the search
    // before that was known.
    std::optional<bool> Finds(std::string_view utf8) const;
    // The same run, each piece handed to `take` as it is found, as a view
    // into `utf8`: nothing is copied. Returns how the run ended.
    PatternRunEnd EachPiece(std::string_view utf8, const std::function<void(std::string_view piece)>& take,
                            const std::function<bool()>& stop = {}) const;
    PatternRunEnd EachPiece(Utf8Subject subject, const std::function<void(std::string_view piece)>& take,
                            const std::function<bool()>& stop = {}) const;

private:
    struct Compiled;
    explicit UserPattern(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace ardelon::platform

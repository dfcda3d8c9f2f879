// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelon::platform {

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
    ~UserPattern();
    UserPattern(UserPattern&&) noexcept;
    UserPattern& operator=(UserPattern&&) noexcept;

    // The pieces of every match in `utf8`, in order (a match whose piece
    // took no part gives none). A subject that is not valid UTF-8 is read up
    // to its first ill-formed sequence. A run that passes the engine's step
    // limits ends with the pieces found before.
    std::vector<std::string> Pieces(std::string_view utf8) const;

private:
    struct Compiled;
    explicit UserPattern(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace ardelon::platform

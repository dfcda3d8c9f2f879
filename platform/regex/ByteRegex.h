// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/regex/RegexEngine.h"

namespace ardelon::platform {

// A compiled regular expression over bytes, one byte one character: "." and
// classes match single bytes, letter case is ASCII's only, "\w", "\d" and "\s"
// are ASCII's. For subjects whose characters the caller knows need no
// decoding for the pattern at hand (see match/BytePattern.h); offsets in the
// matches count bytes. Line feeds end lines, as for Regex. Compiled once, it
// may be run from several threads at the same time.
class ByteRegex {
public:
    ByteRegex(std::string_view pattern, RegexOptions options);
    ~ByteRegex();
    ByteRegex(ByteRegex&&) noexcept;
    ByteRegex& operator=(ByteRegex&&) noexcept;

    bool Valid() const;

    // All matches when global, else the first; after an empty match the next
    // search starts one byte further. Nullopt when the pattern was rejected,
    // or when any search ran out of steps or of memory, or the run out of its
    // budget (the same bounds as Regex's): the caller then has no partial
    // result to mistake for the whole.
    std::optional<RegexMatches> FindAll(std::string_view subject) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    bool global_ = false;
};

}  // namespace ardelon::platform

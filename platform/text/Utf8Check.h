// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace ardelon::platform {

// The number of bytes at the start of `bytes` that are ASCII, read a word
// at a time: most of a page is markup.
std::size_t AsciiPrefixLength(std::string_view bytes);

// Where the first ill-formed UTF-8 sequence of `bytes` begins; bytes.size()
// when there is none. Runs of ASCII are stepped over a word at a time, the
// rest goes through the program's UTF-8 decoder, which is as strict as the
// Unicode standard.
std::size_t WellFormedUtf8Length(std::string_view bytes);

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelon {

// The links of an input list's text, in order: one per line, lines ending in
// LF or CR LF, spaces and tabs around a link dropped; empty lines and lines
// whose first other character is "#" skipped; a UTF-8 byte order mark at the
// start ignored (editors on Windows write one).
std::vector<std::string> ParseLinkList(std::string_view text);

// The largest input list ReadLinkList reads: millions of links, yet a wrong
// argument such as /dev/zero cannot fill memory.
constexpr std::size_t kMaxLinkListBytes = 16 * 1024 * 1024;

// ParseLinkList of the file `fileArg`, or of the descriptor `standardInput`
// when `fileArg` is "-". An unreadable or too large input gives no links and
// an `error` that names it, e.g. "input file 'links.txt': cannot be read".
// Once `stopped` holds, the reading ends too (a pipe or terminal may never
// close, a FIFO may never get a writer): no links, and no error.
std::optional<std::vector<std::string>> ReadLinkList(const std::string& fileArg, int standardInput,
                                                     const std::function<bool()>& stopped, std::string& error);

}  // namespace ardelon

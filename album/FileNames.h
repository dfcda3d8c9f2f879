// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ardelon {

// `text` with every "%" followed by two hex digits replaced by the byte they
// name; anything else as written.
std::string PercentDecoded(std::string_view text);

// `raw` (UTF-8) as one file name that every system takes and a listing shows
// as it is, in any script: no "/" or "\", no control character, none of
// : * ? " < > | (each becomes "_"), no character that reorders or breaks the
// shown name (the bidirectional controls, the line and paragraph separators)
// and no byte that is not part of well-formed UTF-8 (also "_"), no spaces at
// either end, no leading "." (it becomes "_"), at most `maxBytes` bytes, cut
// at a character's end. The empty text when nothing is left.
std::string SafeFileName(std::string_view raw, std::size_t maxBytes);

// Whether `name` names one entry right inside a folder, so that a folder made
// by that name is a sub-folder of it: not empty, not "." or "..", and holding
// no "/" and no zero byte. For UTF-8 and GBK names alike: neither byte is
// ever part of a GBK double-byte character.
bool IsSubFolderName(std::string_view name);

}  // namespace ardelon

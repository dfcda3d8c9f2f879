// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "common/Types.h"

namespace ardelon::platform {

// Re-decodes `bytes`, written in the character set named `charset` (a name as
// pages declare it, letter case ignored), into code page 936 text. Characters
// that code page 936 cannot hold, characters of the source set that its
// table lacks, and bytes that form no character of it, become one "?" each
// (a double-byte character is one, and so is a GB18030 four-byte character
// in the GB sets; ill-formed UTF-8 is one per maximal subpart, as in
// CodePage.h); a letter and a combining mark become their
// precomposed letter where code page 936 has it; a byte order mark of a UTF
// set is dropped; the text ends before its first zero character. Names that
// only Windows knows (such as "unicode" or "ks_c_5601-1987") are read as
// Windows reads them, and the GB2312 family as the full code page 936.
// std::nullopt when the character set is not known. One pass over the input;
// pure, may run on any thread.
std::optional<Text> DecodeToCp936(std::string_view bytes, std::string_view charset);

// The same over `text` itself, which holds the bytes and receives the code
// page 936 text: for UTF-8 a page of megabytes is decoded over its own bytes,
// with no second buffer. False, with `text` unchanged, when the character set
// is not known.
bool DecodeToCp936InPlace(Text& text, std::string_view charset);

}  // namespace ardelon::platform

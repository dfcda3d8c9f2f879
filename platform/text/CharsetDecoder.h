// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "common/Types.h"
#include "platform/text/EncodingLabels.h"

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

// Decodes `bytes`, written in `encoding`, straight into UTF-8, as a browser
// decodes a page: bytes that form no character of the encoding, or a
// character its table lacks, become one U+FFFD each (ill-formed UTF-8 one per
// maximal subpart, Utf8Decode.h); a byte order mark at the start is dropped;
// the text ends before its first zero character. GBK and gb18030 read 0x80 as
// the euro sign, as the Encoding Standard's decoder does. One pass; pure, may
// run on any thread.
Utf8Text DecodeToUtf8(std::string_view bytes, const WebEncoding& encoding);
// Whether DecodeToUtf8 gives `bytes` back as they are, told without
// decoding: ASCII alone in GBK or gb18030, or well-formed UTF-8 without a
// byte order mark; no zero byte in either.
bool DecodesToItself(std::string_view bytes, const WebEncoding& encoding);

// `utf8`, the query of an address on a page in `encoding`, as a browser
// sends it: in the encoding's bytes, each byte above 0x7F percent-encoded
// (upper-case hexadecimal), ASCII bytes as they are; a character the
// encoding cannot hold as "%26%23N%3B" ("&#N;" percent-encoded, N its code
// point in decimal), ill-formed UTF-8 as "%3F".
std::string EncodeQueryForUrl(std::string_view utf8, const WebEncoding& encoding);

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace ardelon {

// Program text: code-page-936 (GBK) bytes. A double-byte character has a lead
// byte of 0x80 or above. Lengths and positions count bytes; positions are
// 1-based and a search that finds nothing yields -1.
using Text = std::string;

// Program text where it meets UTF-8 text or the file system: the type says
// the bytes are GBK, so that neither is taken for the other.
struct GbkText {
    Text bytes;
    bool operator==(const GbkText&) const = default;
};

// UTF-8 bytes, where they meet program text: the type says which of the two
// a value holds, so that neither is taken for the other.
struct Utf8Text {
    std::string bytes;
    bool operator==(const Utf8Text&) const = default;
};

// An address as it goes out on the wire: printable ASCII, escaped as a
// browser escapes it, so the same bytes in GBK and in UTF-8. Kept apart from
// both so that no address is converted as if it were either.
struct WireAddress {
    std::string bytes;
    bool operator==(const WireAddress&) const = default;
};

// A length and that many bytes. Kept distinct from Text so that the point
// where bytes are read as text (ending at the first zero) stays visible.
using ByteSet = std::vector<unsigned char>;

// A list of texts.
using TextArray = std::vector<Text>;

// Days since 30 December 1899 00:00, the time of day as the fraction, local
// time (the OLE Automation date).
using DateTimeValue = double;

}  // namespace ardelon

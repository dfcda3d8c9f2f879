// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace ardelon::platform {

// A character encoding as browsers know it: its name in the WHATWG Encoding
// Standard, and the name iconv gives the same table.
struct WebEncoding {
    std::string_view name;  // "UTF-8", "Shift_JIS", "windows-1252", ...
    const char* iconvName;

    bool IsUtf8() const { return name == "UTF-8"; }
    bool IsGbFamily() const { return name == "GBK" || name == "gb18030"; }
    bool operator==(const WebEncoding& other) const { return name == other.name; }
};

// The encoding a page's `label` names (a Content-Type charset, a <meta>
// charset), read as the Encoding Standard reads labels: ASCII white space
// around it ignored, letter case ignored ("latin1" and "ascii" are
// windows-1252, "euc-kr" is windows-949, "gb2312" is GBK). None for a label
// it does not know, and for "replacement" and the UTF-16 labels, which a page
// in an ASCII-based encoding cannot truly declare.
std::optional<WebEncoding> EncodingForLabel(std::string_view label);

// The encodings the program itself names.
WebEncoding Utf8Encoding();
WebEncoding GbkEncoding();
WebEncoding Utf16Encoding(bool bigEndian);

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#include "cli/CommandLineText.h"

#include "platform/text/CodePage.h"

namespace ardelon {

// Converts to code page 936 and back, and gives nothing unless the same bytes return.
std::optional<Text> ToProgramText(const std::string& utf8) {
    Text gbk = platform::Utf8ToCp936(utf8);
    if (platform::Cp936ToUtf8(gbk) != utf8) return std::nullopt;
    return gbk;
}

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#include "album/PageHeaders.h"

#include <string_view>

#include "platform/http/HeaderText.h"
#include "platform/http/RequestHeaders.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// The names of the page request's default lines, as it writes them.
constexpr std::string_view kPageDefaultNames[] = {"User-Agent",   "Accept",        "Accept-Encoding", "Accept-Language",
                                                  "Content-Type", "Cache-Control", "Cookie"};

}  // namespace

std::optional<Text> PageHeaderBlock(const std::vector<std::string>& lines) {
    Text block;
    for (const std::string& text : lines) {
        platform::HeaderLine line;
        if (!platform::ParseHeaderLine(text, line)) continue;
        for (std::string_view name : kPageDefaultNames) {
            if (platform::EqualsIgnoringCase(line.name, name)) line.name = std::string(name);
        }
        const std::string utf8 = line.name + ": " + line.value;
        const Text gbk = platform::Utf8ToCp936(utf8);
        if (platform::Cp936ToUtf8(gbk) != utf8) return std::nullopt;
        if (!block.empty()) block += "\r\n";
        block += gbk;
    }
    return block;
}

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#include "album/PageText.h"

#include <algorithm>
#include <optional>

#include "platform/http/HeaderText.h"
#include "platform/regex/ByteRegex.h"
#include "platform/text/CharsetDecoder.h"

namespace ardelon {
namespace {

// The window's own reading of a page's declared character set.
constexpr std::string_view kMetaCharset = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr std::size_t kMetaWindow = 1024;

std::optional<platform::WebEncoding> ByteOrderMark(std::string_view head) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") return platform::Utf8Encoding();
    if (head.substr(0, 2) == "\xFE\xFF") return platform::Utf16Encoding(true);
    if (head.substr(0, 2) == "\xFF\xFE") return platform::Utf16Encoding(false);
    return std::nullopt;
}

// The charset parameter of the last Content-Type line of `headers`.
std::optional<platform::WebEncoding> ContentTypeCharset(std::string_view headers) {
    std::optional<std::string_view> value;
    for (std::size_t start = 0; start < headers.size();) {
        const std::size_t end = std::min(headers.find("\r\n", start), headers.size());
        const std::string_view line = headers.substr(start, end - start);
        constexpr std::string_view kName = "content-type:";
        if (platform::StartsWithIgnoringCase(line, kName)) value = line.substr(kName.size());
        start = end + 2;
    }
    if (!value) return std::nullopt;
    for (std::size_t at = 0; at < value->size();) {
        const std::size_t end = std::min(value->find(';', at), value->size());
        const std::string_view parameter = platform::TrimBlanks(value->substr(at, end - at));
        constexpr std::string_view kCharset = "charset=";
        if (platform::StartsWithIgnoringCase(parameter, kCharset)) {
            std::string_view label = parameter.substr(kCharset.size());
            if (label.size() >= 2 && label.front() == '"' && label.back() == '"')
                label = label.substr(1, label.size() - 2);
            return platform::EncodingForLabel(label);
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<platform::WebEncoding> MetaCharset(std::string_view head) {
    static const platform::ByteRegex meta(kMetaCharset, {.ignoreCase = true, .multiline = true, .global = false});
    const std::string_view window = head.substr(0, std::min(head.size(), kMetaWindow));
    const std::optional<platform::RegexMatches> found = meta.FindAll(window.substr(0, window.find('\0')));
    if (!found || found->Count() == 0) return std::nullopt;
    const platform::RegexMatches::Span label = found->Group(0, 1);
    if (!label.Matched()) return std::nullopt;
    std::optional<platform::WebEncoding> declared =
        platform::EncodingForLabel(window.substr(label.start, label.end - label.start));
    // A page that names UTF-16 in its own ASCII bytes is not in UTF-16.
    if (!declared && platform::StartsWithIgnoringCase(window.substr(label.start), "utf-16")) {
        declared = platform::Utf8Encoding();
    }
    return declared;
}

}  // namespace

platform::WebEncoding PageText::QueryEncoding() const {
    return encoding == platform::Utf16Encoding(true) || encoding == platform::Utf16Encoding(false)
               ? platform::Utf8Encoding()
               : encoding;
}

platform::WebEncoding PageEncoding(std::string_view head, std::string_view headers) {
    if (std::optional<platform::WebEncoding> marked = ByteOrderMark(head)) return *marked;
    if (std::optional<platform::WebEncoding> sent = ContentTypeCharset(headers)) return *sent;
    if (std::optional<platform::WebEncoding> declared = MetaCharset(head)) return *declared;
    return platform::GbkEncoding();
}

PageText DecodePage(Text&& body, std::string_view headers) {
    // The text ends at the first zero byte, whatever the encoding.
    const platform::WebEncoding encoding = PageEncoding(body, headers);
    const std::size_t end = std::min(body.find('\0'), body.size());
    if (!platform::DecodesToItself(std::string_view(body).substr(0, end), encoding)) {
        return DecodePage(std::string_view(body), headers);
    }
    body.resize(end);
    PageText page;
    page.encoding = encoding;
    page.text = Utf8Text{std::move(body)};
    // Checked whole just now: ASCII, or well-formed UTF-8.
    page.decoded_ = true;
    return page;
}

PageText DecodePage(std::string_view body, std::string_view headers) {
    PageText page;
    page.encoding = PageEncoding(body, headers);
    page.text = platform::DecodeToUtf8(body, page.encoding);
    page.decoded_ = true;
    return page;
}

}  // namespace ardelon

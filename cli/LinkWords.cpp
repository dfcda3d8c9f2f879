// SPDX-License-Identifier: MIT
#include "cli/LinkWords.h"

#include <cctype>

#include "platform/http/Url.h"

namespace ardelon {
namespace {

// "name:" before anything else that is no port: mailto:, javascript:, C:.
bool StartsWithOtherScheme(const std::string& word) {
    if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) return false;
    std::size_t i = 1;
    while (i < word.size() &&
           (std::isalnum(static_cast<unsigned char>(word[i])) || word[i] == '+' || word[i] == '-' || word[i] == '.')) {
        ++i;
    }
    return i < word.size() && word[i] == ':' &&
           (i + 1 == word.size() || !std::isdigit(static_cast<unsigned char>(word[i + 1])));
}

// A host that a word without a scheme plainly begins with: localhost, an
// IPv6 address, or a name of two labels or more ("a.b", "a.b." with the root's
// dot); "..", ".x" and "x..y" are paths or slips, no names.
bool PlainlyAHost(const std::string& host) {
    if (host == "localhost" || host.rfind('[', 0) == 0) return true;
    const std::string name = !host.empty() && host.back() == '.' ? host.substr(0, host.size() - 1) : host;
    return name.find('.') != std::string::npos && name.front() != '.' && name.back() != '.' &&
           name.find("..") == std::string::npos;
}

}  // namespace

bool HasScheme(const std::string& word) { return word.find("://") != std::string::npos; }

std::optional<std::string> PageAddressOf(const std::string& word, std::string& why) {
    if (HasScheme(word)) {
        // Taken as it stands: the page request judges the rest, as it always has.
        std::string scheme;
        for (char c : word.substr(0, word.find("://")))
            scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme == "http" || scheme == "https") return word;
        why = "is not an http or https address";
        return std::nullopt;
    }
    if (word.empty() || StartsWithOtherScheme(word)) {
        why = word.empty() ? "is empty" : "is not an http or https address";
        return std::nullopt;
    }
    const std::string address = "http://" + word;
    const std::optional<platform::Url> url = platform::Url::Parse(address);
    if (!url || !PlainlyAHost(url->Host())) {
        why = "is no address (a link is http://HOST/... or HOST.DOMAIN/...)";
        return std::nullopt;
    }
    return address;
}

}  // namespace ardelon

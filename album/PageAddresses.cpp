// SPDX-License-Identifier: MIT
#include "album/PageAddresses.h"

namespace ardelon {

// Turns the addresses a page writes into ones a request can send: PageBase settles the base once,
// and the other two resolve references against it.
std::optional<platform::Url> PageBase(std::string_view pageAddress, const std::optional<std::string>& baseHref) {
    std::optional<platform::Url> page = platform::Url::Parse(pageAddress);
    if (!page || !baseHref) return page;
    std::optional<platform::Url> base = page->Resolve(*baseHref);
    // A base href that does not resolve is passed over, and the page's own address serves.
    return base ? base : page;
}

std::optional<std::string> RequestAddress(const platform::Url& base, std::string_view reference) {
    const std::optional<platform::Url> resolved = base.Resolve(reference);
    if (!resolved) return std::nullopt;
    std::string wire = resolved->Wire();
    // Without a "#", find returns npos; min makes that the size, so erase removes nothing instead
    // of throwing.
    wire.erase(std::min(wire.find('#'), wire.size()));
    return wire;
}

std::optional<std::string> FirstRequestAddress(const platform::Url& base, const std::vector<std::string>& choices) {
    for (const std::string& choice : choices) {
        if (std::optional<std::string> address = RequestAddress(base, choice)) return address;
    }
    return std::nullopt;
}

}  // namespace ardelon

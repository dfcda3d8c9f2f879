// SPDX-License-Identifier: MIT
#include "album/PageAddresses.h"

#include "platform/http/UrlEncoding.h"
#include "platform/text/CharsetDecoder.h"

namespace ardelon {
namespace {

// `reference` with its query (from the first "?" before any "#") in
// `encoding`'s percent-escaped bytes; a query in UTF-8 is left to the
// address's own encoding.
std::string WithQueryEncoded(std::string_view reference, const platform::WebEncoding& encoding) {
    const std::size_t fragment = std::min(reference.find('#'), reference.size());
    const std::size_t query = reference.substr(0, fragment).find('?');
    if (encoding.IsUtf8() || query == std::string_view::npos) return std::string(reference);
    return std::string(reference.substr(0, query + 1)) +
           platform::EncodeQueryForUrl(reference.substr(query + 1, fragment - query - 1), encoding) +
           std::string(reference.substr(fragment));
}

}  // namespace

// Turns the addresses a page writes into ones a request can send: PageBase settles the base once,
// and the other two resolve references against it.
std::optional<platform::Url> PageBase(std::string_view pageAddress, const std::optional<std::string>& baseHref) {
    std::optional<platform::Url> page = platform::Url::Parse(pageAddress);
    if (!page || !baseHref) return page;
    std::optional<platform::Url> base = page->Resolve(*baseHref);
    // A base href that does not resolve is passed over, and the page's own address serves.
    return base ? base : page;
}

std::optional<std::string> RequestAddress(const platform::Url& base, std::string_view reference,
                                          const platform::WebEncoding& queryEncoding) {
    const std::optional<platform::Url> resolved = base.Resolve(WithQueryEncoded(reference, queryEncoding));
    if (!resolved) return std::nullopt;
    std::string wire = resolved->Wire();
    wire.erase(std::min(wire.find('#'), wire.size()));
    return wire;
}

std::optional<std::string> FirstRequestAddress(const platform::Url& base, const std::vector<std::string>& choices,
                                               const platform::WebEncoding& queryEncoding) {
    for (const std::string& choice : choices) {
        if (std::optional<std::string> address = RequestAddress(base, choice, queryEncoding)) return address;
    }
    return std::nullopt;
}

bool WrittenAsIs(std::string_view reference) {
    return reference.find('?') == std::string_view::npos && platform::FitForUrl(reference);
}

std::string WrittenAddress(std::string_view reference, const platform::WebEncoding& queryEncoding) {
    if (WrittenAsIs(reference)) return std::string(reference);
    const std::string written = WithQueryEncoded(reference, queryEncoding);
    std::string escaped = platform::EncodeForUrl(written);
    // An address that goes out as written stays as the page writes it.
    if (escaped == reference) return escaped;
    const std::optional<platform::Url> absolute = platform::Url::Parse(written);
    return absolute ? absolute->Wire() : escaped;
}

}  // namespace ardelon

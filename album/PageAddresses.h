// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/Url.h"
#include "platform/text/EncodingLabels.h"

namespace ardelon {

// The address the relative addresses of a page are read against, as a
// browser takes it: its <base href> (`baseHref`, UTF-8) read against the
// page's own address `pageAddress` (after redirects), else that address.
// None when the page's address is no http or https address.
std::optional<platform::Url> PageBase(std::string_view pageAddress, const std::optional<std::string>& baseHref);

// `reference` (UTF-8, as the page writes it) read against `base`, as a
// request sends it: in its wire form (ASCII), without a fragment; its path as
// UTF-8 percent-escapes, its query in `queryEncoding` (the page's), as
// browsers write them. None when it names another scheme (data:,
// javascript:, ...) or is malformed.
std::optional<std::string> RequestAddress(const platform::Url& base, std::string_view reference,
                                          const platform::WebEncoding& queryEncoding = platform::Utf8Encoding());

// The first of `choices` that `base` turns into a request address.
std::optional<std::string> FirstRequestAddress(const platform::Url& base, const std::vector<std::string>& choices,
                                               const platform::WebEncoding& queryEncoding = platform::Utf8Encoding());

// An address the picture pattern found (UTF-8), as it goes on the wire,
// unresolved: as written when nothing in it needs escaping; else an absolute
// http or https one in its wire form (an international host in its "xn--"
// form) and any other with its non-ASCII bytes percent-escaped; the query in
// `queryEncoding`. The result is ASCII.
std::string WrittenAddress(std::string_view reference, const platform::WebEncoding& queryEncoding);
// Whether WrittenAddress gives `reference` back as it is whatever the
// encoding, told without a copy: it has no query and nothing to escape.
bool WrittenAsIs(std::string_view reference);

}  // namespace ardelon

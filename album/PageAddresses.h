// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/Url.h"

namespace ardelon {

// The address the relative addresses of a page are read against, as a
// browser takes it: its <base href> (`baseHref`, UTF-8) read against the
// page's own address `pageAddress` (after redirects), else that address.
// None when the page's address is no http or https address.
std::optional<platform::Url> PageBase(std::string_view pageAddress, const std::optional<std::string>& baseHref);

// `reference` (UTF-8, as the page writes it) read against `base`, as a
// request sends it: in its wire form, without a fragment. None when it names
// another scheme (data:, javascript:, ...) or is malformed.
std::optional<std::string> RequestAddress(const platform::Url& base, std::string_view reference);

// The first of `choices` that `base` turns into a request address.
std::optional<std::string> FirstRequestAddress(const platform::Url& base, const std::vector<std::string>& choices);

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ardelon::platform {

// Small reads of HTTP header text, shared by the page request and the
// picture reader. Letter case is ASCII case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
// Without spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);
// A length value (Content-Length): digits only, and no more of them than fit.
std::optional<std::uint64_t> ReadLength(std::string_view value);

// The codings of a Transfer-Encoding value ("gzip, chunked"): whether it
// names chunked, and the first coding other than chunked (empty when none),
// which is never undone, so such a response is refused.
struct TransferCodings {
    bool chunked = false;
    std::string refused;
};
TransferCodings ReadTransferCodings(std::string_view value);

}  // namespace ardelon::platform

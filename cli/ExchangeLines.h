// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "cli/Terminal.h"
#include "platform/http/HttpRequest.h"

namespace ardelon {

// A request line as it may be shown: the target without a user name and
// password (a proxy's request carries the whole address), control
// characters escaped.
std::string ShownRequestLine(std::string_view line);

// An observer that tells each request line ("> GET /a.jpg HTTP/1.1") and
// each status line with its announced length ("< HTTP/1.1 200 OK (18
// bytes)") on `terminal`'s standard error, as -v asks.
platform::ExchangeObserver ExchangeLines(Terminal& terminal);

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "common/Types.h"

namespace ardelon {

// How a download job fetches each picture beyond one plain GET. The window
// uses none of it (the defaults); ardelon-get sets them from its options.
struct PictureRules {
    // New attempts at most for a picture whose transfer broke off, that got
    // no response, or that was answered 5xx or 429 (--retries).
    int retries = 0;
    // A file of an earlier run at the picture's path is kept when the server
    // says it is whole, completed with a range request when it is cut
    // (--continue).
    bool resume = false;
    // Each file takes the server's Last-Modified as its time of last change,
    // so that a later --continue can ask whether the picture is still the same.
    bool serverTimes = false;
    // The Cookie header value for a picture address; empty: none.
    std::function<Utf8Text(const Text& address)> cookies;
};

}  // namespace ardelon

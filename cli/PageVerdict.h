// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/Types.h"
#include "platform/http/HttpRequest.h"

namespace ardelon {

enum class PageFetched { No, Partly, Whole };

struct PageVerdict {
    PageFetched fetched = PageFetched::Whole;
    std::string why;  // for the user, when not whole; escaped for a terminal
};

// Whether the album page came, from the page request's status text, how its
// transfer ended and whether any of the page arrived.
PageVerdict JudgePage(const Text& status, const platform::TransferReport& transfer, bool pageEmpty);

}  // namespace ardelon

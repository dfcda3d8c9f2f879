// SPDX-License-Identifier: MIT
#pragma once

#include "common/Types.h"
#include "platform/http/HttpRequest.h"

namespace ardelon {

enum class PageFetched { No, Partly, Whole };

// Whether a page came, with what it was judged by: the request's status text
// and how its transfer ended. The front end puts it into words.
struct PageVerdict {
    PageFetched fetched = PageFetched::Whole;
    Text status;  // "200 OK", "404 Not Found", a numbered error text, or empty
    platform::TransferReport transfer;
};

// The status text of a page request as a number: "404 Not Found" gives 404,
// a numbered error text its number, an empty text 0.
int StatusNumber(const Text& status);

// Whether the album page came, from the page request's status text, how its
// transfer ended and whether any of the page arrived.
PageVerdict JudgePage(const Text& status, const platform::TransferReport& transfer, bool pageEmpty);

}  // namespace ardelon

// SPDX-License-Identifier: MIT
// Whether an album page came, from what its request gave: a status text
// ("HTTP/1.1 200 OK" cut after its code, a numbered error text 700 to 713 of
// the page request, or nothing), how the transfer ended, and whether any of
// the page arrived.
#include "album/PageVerdict.h"

#include <gtest/gtest.h>

namespace ardelon {
namespace {

using platform::TransferEnd;

TEST(PageVerdictTest, ThePageCameWholePartlyOrNotAtAll) {
    struct Case {
        const char* status;
        TransferEnd end;
        bool pageEmpty;
        PageFetched fetched;
    };
    const Case cases[] = {
        {"200 OK", TransferEnd::Whole, false, PageFetched::Whole},
        // An empty page that came whole is a page without pictures.
        {"200 OK", TransferEnd::Whole, true, PageFetched::Whole},
        {"203 Non-Authoritative Information", TransferEnd::Whole, false, PageFetched::Whole},
        {"399 Unknown", TransferEnd::Whole, false, PageFetched::Whole},
        // Any 4xx or 5xx status is no page, whatever its body.
        {"400 Bad Request", TransferEnd::Whole, false, PageFetched::No},
        {"404 Not Found", TransferEnd::Whole, false, PageFetched::No},
        {"503 Service Unavailable", TransferEnd::Whole, false, PageFetched::No},
        // The page request's own numbered failures.
        {"712 \xb7\xfe\xce\xf1\xc6\xf7\xce\xb4\xcf\xec\xd3\xa6", TransferEnd::Whole, true, PageFetched::No},
        {"", TransferEnd::BrokenBeforeBody, true, PageFetched::No},
        {"", TransferEnd::Whole, true, PageFetched::No},
        // Cut after some of it came: what came is used.
        {"200 OK", TransferEnd::Cut, false, PageFetched::Partly},
        {"200 OK", TransferEnd::Stalled, false, PageFetched::Partly},
        {"200 OK", TransferEnd::TimeLimit, false, PageFetched::Partly},
        {"200 OK", TransferEnd::TooLarge, false, PageFetched::Partly},
        {"200 OK", TransferEnd::BrokenChunking, false, PageFetched::Partly},
        // ...but cut before any of it came, there is no page.
        {"200 OK", TransferEnd::Cut, true, PageFetched::No},
        {"200 OK", TransferEnd::Stalled, true, PageFetched::No},
        // Ends that mean no answer came, whatever came before.
        {"302 Found", TransferEnd::RedirectLoop, false, PageFetched::No},
        {"302 Found", TransferEnd::RedirectRefused, false, PageFetched::No},
        {"200 OK", TransferEnd::CodingRefused, false, PageFetched::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " / end " + std::to_string(static_cast<int>(c.end)) +
                     (c.pageEmpty ? " / empty" : ""));
        const PageVerdict verdict = JudgePage(c.status, {.end = c.end, .detail = ""}, c.pageEmpty);
        EXPECT_EQ(verdict.fetched, c.fetched);
        // The verdict keeps what it was judged by, for the words.
        EXPECT_EQ(verdict.status, c.status);
        EXPECT_EQ(verdict.transfer.end, c.end);
    }
}

TEST(PageVerdictTest, StatusNumberIsTheLeadingDigits) {
    struct Case {
        const char* status;
        int number;
    };
    const Case cases[] = {
        {"404 Not Found", 404}, {"200", 200}, {"713 x", 713}, {"", 0}, {"OK", 0}, {" 200", 0}, {"2x00", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusNumber(c.status), c.number) << c.status;
}

}  // namespace
}  // namespace ardelon

// SPDX-License-Identifier: MIT
// ardelon-get --continue: the range asked for, the Content-Range read back,
// and what each answer means for the file of an earlier run.
#include <gtest/gtest.h>

#include <vector>

#include "web/ResumeRule.h"

namespace ardelon {
namespace {

// Follows the resuming of a partly fetched file through its three decisions. The local size gives
// the range to ask for, the Content-Range text is parsed into first, last and total, and status,
// headers and local size together select the next step. An empty file asks for no range at all.
TEST(ResumeRuleTest, AsksForTheRestOfANonEmptyFile) {
    EXPECT_EQ(ResumeRange(0), std::nullopt);
    // Byte offsets start at zero, so a file holding one byte continues at offset 1: the size
    // itself is the next offset.
    EXPECT_EQ(ResumeRange(1), "bytes=1-");
    EXPECT_EQ(ResumeRange(18446744073709551615u), "bytes=18446744073709551615-");
}

TEST(ResumeRuleTest, ReadsContentRange) {
    using R = std::optional<std::uint64_t>;
    struct Case {
        const char* value;
        bool valid;
        R first, last, total;
    };
    // The last offset is inclusive and must lie below the total, so "0-0/1" is one valid byte
    // while "999-1000/1000" fails. A total too large for 64 bits is rejected, not wrapped.
    const std::vector<Case> cases = {
        {"bytes 0-99/1000", true, 0, 99, 1000},
        {"bytes 500-999/1000", true, 500, 999, 1000},
        {" bytes 500-999/* ", true, 500, 999, std::nullopt},
        {"bytes */1000", true, std::nullopt, std::nullopt, 1000},
        {"bytes 0-0/1", true, 0, 0, 1},
        {"bytes */*", false, {}, {}, {}},
        {"bytes 999-1000/1000", false, {}, {}, {}},  // ends past the length
        {"bytes 10-5/100", false, {}, {}, {}},
        {"bytes 5/100", false, {}, {}, {}},
        {"bytes -5/100", false, {}, {}, {}},
        {"bytes 0-99", false, {}, {}, {}},
        {"items 0-99/100", false, {}, {}, {}},
        {"bytes=0-99/100", false, {}, {}, {}},
        {"bytes 0-99/100x", false, {}, {}, {}},
        {"bytes 0-99/99999999999999999999999", false, {}, {}, {}},
        {"", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto range = ParseContentRange(c.value);
        ASSERT_EQ(range.has_value(), c.valid) << c.value;
        // Rejected rows have no numbers to compare, and reading through the empty optional would
        // be undefined.
        if (!range) continue;
        EXPECT_EQ(range->first, c.first) << c.value;
        EXPECT_EQ(range->last, c.last) << c.value;
        EXPECT_EQ(range->total, c.total) << c.value;
    }
}

TEST(ResumeRuleTest, EachAnswerToARangeRequest) {
    using S = std::optional<std::string_view>;
    struct Case {
        const char* what;
        std::uint64_t local;
        int status;
        S contentRange, contentLength;
        ResumeStep step;
    };
    const S none;
    const std::vector<Case> cases = {
        {"the rest, as asked", 400, 206, "bytes 400-999/1000", "600", ResumeStep::Append},
        {"the rest, length unknown", 400, 206, "bytes 400-999/*", none, ResumeStep::Append},
        {"a part of the rest", 400, 206, "bytes 400-499/1000", "100", ResumeStep::Append},
        {"206 from another offset", 400, 206, "bytes 0-999/1000", "1000", ResumeStep::FetchWhole},
        {"206 without Content-Range", 400, 206, none, "600", ResumeStep::FetchWhole},
        {"206 with a broken Content-Range", 400, 206, "bytes 400-/1000", none, ResumeStep::FetchWhole},
        {"206 whose lengths disagree", 400, 206, "bytes 400-999/1000", "6000", ResumeStep::FetchWhole},
        {"206 with a garbled length", 400, 206, "bytes 400-999/1000", "600x", ResumeStep::FetchWhole},
        {"already whole: 416", 1000, 416, "bytes */1000", none, ResumeStep::KeepFile},
        {"416, the file is longer", 2000, 416, "bytes */1000", none, ResumeStep::Refuse},
        {"416 without Content-Range: the whole picture", 1000, 416, none, none, ResumeStep::FetchWhole},
        {"416 without Content-Range, with a length", 1000, 416, none, "1000", ResumeStep::FetchWhole},
        {"416 with a range", 1000, 416, "bytes 0-9/1000", none, ResumeStep::Refuse},
        {"416 with a broken Content-Range", 1000, 416, "bytes */10x0", none, ResumeStep::Refuse},
        {"416 whose length is unknown", 1000, 416, "bytes */*", none, ResumeStep::Refuse},
        {"ranges ignored, file whole", 1000, 200, none, "1000", ResumeStep::KeepFile},
        {"ranges ignored, file cut", 400, 200, none, "1000", ResumeStep::TakeIfWhole},
        {"ranges ignored, no length", 400, 200, none, none, ResumeStep::TakeIfWhole},
        {"ranges ignored, no length, same size is no proof", 1000, 200, none, none, ResumeStep::TakeIfWhole},
        {"ranges ignored, a Content-Range is no length", 1000, 200, "bytes */1000", none, ResumeStep::TakeIfWhole},
        {"not found", 400, 404, none, "20", ResumeStep::Refuse},
        {"server error", 400, 500, none, none, ResumeStep::Refuse},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepForRangeAnswer(c.local, c.status, c.contentRange, c.contentLength), c.step) << c.what;
    }
}

}  // namespace
}  // namespace ardelon

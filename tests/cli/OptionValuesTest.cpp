// SPDX-License-Identifier: MIT
// The sizes --max-filesize, --min-size, --max-size and --limit-rate take, as
// curl's --max-filesize and wget's --quota read them: bytes, or k, m, g in
// either case for 1024, 1024^2 and 1024^3 of them.
#include "cli/OptionValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace ardelon {
namespace {

TEST(OptionValuesTest, SizesCountInPowersOf1024) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"1", 1},
        {"1024", 1024},
        {"1k", 1024},
        {"1K", 1024},
        {"2m", 2097152},
        {"2M", 2097152},
        {"3g", 3221225472},
        {"3G", 3221225472},
        {"017", 17},
        // The largest that fits 64 bits, and the first that does not.
        {"17179869183G", 18446744072635809792u},
        {"17179869184G", std::nullopt},
        {"99999999999999999999", std::nullopt},
        // Nothing is guessed: no zero, no other unit, fraction, sign or blank.
        {"0", std::nullopt},
        {"0k", std::nullopt},
        {"", std::nullopt},
        {"k", std::nullopt},
        {"1kb", std::nullopt},
        {"1KiB", std::nullopt},
        {"1T", std::nullopt},
        {"1.5k", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSize(c.text), c.bytes);
    }
}

}  // namespace
}  // namespace ardelon

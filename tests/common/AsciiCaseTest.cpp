// SPDX-License-Identifier: MIT
// Lower case for the ASCII letters only.
#include "common/AsciiCase.h"

#include <gtest/gtest.h>

namespace ardelon {
namespace {

TEST(AsciiCaseTest, LowerCasesOnlyAsciiLetters) {
    EXPECT_EQ(AsciiLowerCase("TRUE"), "true");
    EXPECT_EQ(AsciiLowerCase("A-Z_[@]\xC3\x84"), "a-z_[@]\xC3\x84");
}

}  // namespace
}  // namespace ardelon

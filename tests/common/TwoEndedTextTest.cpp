// SPDX-License-Identifier: MIT
// The two-ended text against a plain string doing the same: every byte in
// its place after additions at both ends, across many regrowths, after a
// replacement and in a copy.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/TwoEndedText.h"

namespace ardelon {
namespace {

TEST(TwoEndedTextTest, AdditionsAtBothEndsKeepEveryByteInPlace) {
    struct Case {
        const char* what;
        int frontShare;  // of 100 additions, how many go in front
    };
    const Case cases[] = {
        {"all in front, as the run log grows", 100}, {"all at the end", 0}, {"mixed", 50}, {"mostly in front", 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(7);
        TwoEndedText text("start");
        std::string model = "start";
        for (int k = 0; k < 20000; ++k) {
            // Pieces from empty to longer than the room of a fresh buffer, with zero bytes.
            std::string piece(random() % 100, '\0');
            for (char& b : piece) b = static_cast<char>(random());
            if (static_cast<int>(random() % 100) < c.frontShare) {
                text.Prepend(piece);
                model = piece + model;
            } else {
                text.Append(piece);
                model += piece;
            }
            if (k % 997 == 0) {
                ASSERT_EQ(text.View(), model) << "after " << k << " additions";
            }
        }
        EXPECT_EQ(text.Size(), model.size());
        EXPECT_EQ(text.View(), model);

        const TwoEndedText copy = text;
        text.Prepend("x");
        EXPECT_EQ(copy.View(), model);  // a copy keeps its own bytes

        text.Assign("new");
        text.Prepend("a ");
        text.Append(" b");
        EXPECT_EQ(text.View(), "a new b");
        text.Assign(model);  // longer than what the buffer holds now, or not
        EXPECT_EQ(text.View(), model);
    }
}

TEST(TwoEndedTextTest, EmptyTextAndEmptyPieces) {
    TwoEndedText text;
    EXPECT_EQ(text.View(), "");
    text.Prepend("");
    text.Append("");
    EXPECT_EQ(text.Size(), 0u);
    text.Prepend("b");
    text.Prepend("a");
    text.Append("c");
    EXPECT_EQ(text.View(), "abc");
    text.Assign("");
    EXPECT_EQ(text.View(), "");
}

}  // namespace
}  // namespace ardelon

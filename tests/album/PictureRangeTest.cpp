// SPDX-License-Identifier: MIT
// The place lists of --range, read as gallery-dl reads its --range (its
// documented examples are among the rows; the places are those of Python's
// range() over the same numbers, 1-based, stop included for A-B).
#include "album/PictureRange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelon {
namespace {

// The places from 1 to 30 that `range` holds.
std::vector<int> PlacesUpTo30(const PictureRange& range) {
    std::vector<int> held;
    for (int place = 1; place <= 30; ++place) {
        if (range.Holds(place)) held.push_back(place);
    }
    return held;
}

TEST(PictureRangeTest, ListsTakeThePlacesGalleryDlTakes) {
    struct Case {
        const char* list;
        std::vector<int> places;
    };
    const Case cases[] = {
        {"5", {5}},
        {"8-20", {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"1-10,15,20-", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
        // gallery-dl's own examples of its range grammar.
        {"-2,4,6-8,10-",
         {1, 2, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
        {" - 3 , 4-  4, 2-6", {1, 2, 3, 4, 5, 6}},
        {"1:2,4:8:2", {1, 4, 6}},
        // Slices: from A up to but not including B, every C-th.
        {"1:24:3", {1, 4, 7, 10, 13, 16, 19, 22}},
        {"25:", {25, 26, 27, 28, 29, 30}},
        {":4", {1, 2, 3}},
        {"::10", {1, 11, 21}},
        {"3-3", {3}},
        // Empty items are passed over; overlapping items take a place once.
        {"2,,4,", {2, 4}},
        {"1-3,2-4", {1, 2, 3, 4}},
        // A number past every album stands for the last place.
        {"29-99999999999999999999", {29, 30}},
        {"40-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::string error;
        const std::optional<PictureRange> range = PictureRange::Parse(c.list, error);
        ASSERT_TRUE(range) << error;
        EXPECT_EQ(PlacesUpTo30(*range), c.places);
        EXPECT_FALSE(range->Holds(0));
    }
}

// A list that is no list, or one that can take nothing, is refused rather
// than run as a selection of no picture.
TEST(PictureRangeTest, RefusesListsThatAreNoneOrTakeNothing) {
    struct Case {
        const char* list;
        const char* why;
    };
    const Case cases[] = {
        {"", "no place given"},
        {" , ,", "no place given"},
        {"a", "'a' is not N, A-B or A:B:C"},
        {"1-a", "'1-a' is not N, A-B or A:B:C"},
        {"1-2-3", "'1-2-3' is not N, A-B or A:B:C"},
        {"--3", "'--3' is not N, A-B or A:B:C"},
        {"1:2:3:4", "'1:2:3:4' is not N, A-B or A:B:C"},
        {"1.5", "'1.5' is not N, A-B or A:B:C"},
        {"0", "'0' names place 0; the first picture is 1"},
        {"0-4", "'0-4' names place 0; the first picture is 1"},
        {"5-3", "'5-3' takes no place"},
        {"5:5", "'5:5' takes no place"},
        {"1::0", "'1::0' steps by 0"},
        {"1,x", "'x' is not N, A-B or A:B:C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::string error;
        EXPECT_FALSE(PictureRange::Parse(c.list, error));
        EXPECT_EQ(error, c.why);
    }
}

}  // namespace
}  // namespace ardelon

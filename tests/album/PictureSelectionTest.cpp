// SPDX-License-Identifier: MIT
// Which pictures --range, --accept-regex and --reject-regex take: a place
// the range holds, an address the accepting pattern finds anywhere and the
// rejecting one does not, rejection winning, as wget's --accept-regex and
// --reject-regex judge a whole address.
#include "album/PictureSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ardelon {
namespace {

std::optional<platform::UserPattern> Pattern(const char* pattern) {
    if (!pattern) return std::nullopt;
    std::string error;
    std::optional<platform::UserPattern> compiled = platform::UserPattern::Compile(pattern, error);
    EXPECT_TRUE(compiled) << error;
    return compiled;
}

TEST(PictureSelectionTest, TakesWhatPlaceAndBothPatternsAllow) {
    struct Case {
        const char* what;
        const char* range;  // null: none
        const char* accept;
        const char* reject;
        int place;
        const char* address;
        bool taken;
    };
    const char* jpg = "http://h.example/a/7.jpg";
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, 9, jpg, true},
        {"outside the range", "1-3", nullptr, nullptr, 4, jpg, false},
        {"inside the range", "1-3", nullptr, nullptr, 3, jpg, true},
        // Found anywhere in the address, not only as a whole.
        {"accepted by a part", nullptr, "\\.jpg", nullptr, 1, jpg, true},
        {"accepted by the host", nullptr, "h\\.example", nullptr, 1, jpg, true},
        {"not accepted", nullptr, "\\.png$", nullptr, 1, jpg, false},
        {"rejected", nullptr, nullptr, "/a/", 1, jpg, false},
        {"not rejected", nullptr, nullptr, "/b/", 1, jpg, true},
        {"both match: rejection wins", nullptr, "jpg", "7", 1, jpg, false},
        {"accepted, outside the range", "2", "jpg", nullptr, 1, jpg, false},
        // PCRE2's own syntax and case rules.
        {"case counts", nullptr, "JPG", nullptr, 1, jpg, false},
        {"inline caseless flag", nullptr, "(?i)JPG", nullptr, 1, jpg, true},
        {"an empty match is a match", nullptr, "x*", nullptr, 1, jpg, true},
        // An address is read as it goes out, escaped (Python:
        // urllib.parse.quote('图') == '%E5%9B%BE'): the pattern meets the
        // escape, never the character, and never a GBK byte of it.
        {"the escape as written", nullptr, "/%E5%9B%BE\\.png$", nullptr, 1, "http://h.example/%E5%9B%BE.png", true},
        {"not the character", nullptr, "\\x{56fe}", nullptr, 1, "http://h.example/%E5%9B%BE.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureSelection selection;
        std::string error;
        if (c.range) selection.places = PictureRange::Parse(c.range, error);
        selection.accept = Pattern(c.accept);
        selection.reject = Pattern(c.reject);
        EXPECT_EQ(selection.Takes(c.place, {c.address}), c.taken);
    }
}

// A pattern that passes its bounds on an address tells nothing about it: the
// picture is not fetched, whether the pattern was to accept or to reject.
TEST(PictureSelectionTest, AnAddressAPatternCannotDecideIsNotTaken) {
    const std::string address = "http://h.example/" + std::string(30, 'a') + ".jpg";
    for (bool rejecting : {false, true}) {
        SCOPED_TRACE(rejecting ? "reject" : "accept");
        PictureSelection selection;
        (rejecting ? selection.reject : selection.accept) = Pattern("^http://h\\.example/(a+)+$");
        EXPECT_FALSE(selection.Takes(1, {address}));
    }
}

TEST(PictureSelectionTest, ChosenPicturesKeepTheirPlaces) {
    AddressList listed;
    for (const char* address :
         {"http://h/1.jpg", "http://h/2.png", "http://h/3.jpg", "http://h/4.jpg", "http://h/5.jpg"}) {
        listed.Add(address);
    }
    const AlbumPictures pictures(std::move(listed));
    PictureSelection selection;
    std::string error;
    selection.places = PictureRange::Parse("2-", error);
    selection.reject = Pattern("4");
    const ChosenPictures chosen(pictures, selection);
    EXPECT_EQ(chosen.Count(), 5);
    EXPECT_EQ(chosen.Taken(), 3);
    const std::vector<std::optional<WireAddress>> addresses = {std::nullopt, WireAddress{"http://h/2.png"},
                                                               WireAddress{"http://h/3.jpg"}, std::nullopt,
                                                               WireAddress{"http://h/5.jpg"}};
    const std::vector<int> takenUpTo = {0, 1, 2, 2, 3};
    for (int place = 1; place <= 5; ++place) {
        SCOPED_TRACE(place);
        EXPECT_EQ(chosen.Address(place), addresses[place - 1]);
        EXPECT_EQ(chosen.Holds(place), addresses[place - 1].has_value());
        EXPECT_EQ(chosen.TakenUpTo(place), takenUpTo[place - 1]);
    }
    EXPECT_FALSE(chosen.Holds(6));
}

}  // namespace
}  // namespace ardelon

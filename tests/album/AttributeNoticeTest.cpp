// SPDX-License-Identifier: MIT
// What a run tells of pictures whose extended attributes were not set: a file
// system that keeps none once for the whole run, a value not kept for each
// picture, nothing for pictures that have theirs.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "album/OriginAttributes.h"

namespace ardelon {
namespace {

TEST(AttributeNotice, ARefusingFileSystemIsToldOnceAValueNotKeptEachTime) {
    struct Case {
        int error;
        std::string told;  // "" for nothing
    };
    const std::vector<Case> cases = {
        {0, ""},
        {ENOTSUP,
         "the file system of '/pictures' does not keep extended attributes; the pictures are stored "
         "without their origin"},
        {ENOTSUP, ""},
        {EPERM, ""},
        {E2BIG, "picture 5: its origin is not kept in extended attributes: Argument list too long"},
        {E2BIG, "picture 6: its origin is not kept in extended attributes: Argument list too long"},
        {0, ""},
    };
    AttributeNotice notice;
    int index = 1;
    for (const Case& c : cases) {
        PictureOutcome outcome;
        outcome.index = index++;
        outcome.path = platform::SystemPath{"/pictures/" + std::to_string(outcome.index) + ".jpg"};
        outcome.named = true;
        outcome.attributesError = c.error;
        EXPECT_EQ(notice.LineFor(outcome), c.told) << outcome.index;
    }
}

// The values wget --xattr writes: the addresses without user name, password
// and fragment.
TEST(AttributeNotice, OriginsLeaveCredentialsAndFragmentsOut) {
    const platform::FileAttributes attributes =
        OriginAttributes({"http://u:p@img.example/a/1.jpg?s=2#f"}, "https://me@www.example.com/album/42#top");
    const platform::FileAttributes expected = {{"user.xdg.origin.url", "http://img.example/a/1.jpg?s=2"},
                                               {"user.xdg.referrer.url", "https://www.example.com/album/42"}};
    EXPECT_EQ(attributes, expected);
}

}  // namespace
}  // namespace ardelon

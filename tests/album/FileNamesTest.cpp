// SPDX-License-Identifier: MIT
// The name of a new folder the user gives: only one that stays inside the
// folder it is made in.
#include "album/FileNames.h"

#include <gtest/gtest.h>

#include <string>

namespace ardelon {
namespace {

TEST(FileNames, SubFolderNameIsOneEntryOfTheFolder) {
    struct Case {
        std::string name;
        bool sub;
    };
    const Case cases[] = {
        {"album", true},
        {"2024-05-01 10:30:00", true},
        {"\xe5\x90\x8d\xe5\xad\x97", true},  // 名字 in UTF-8
        {"\xc3\xfb\xd7\xd6", true},          // 名字 in GBK (`printf '名字' | iconv -t GBK | xxd`)
        {"...", true},
        {".hidden", true},
        {"a..b", true},
        {"back\\slash", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"../../l1", false},
        {"a/b", false},
        {"/abs", false},
        {"trailing/", false},
        {std::string("nul\0byte", 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSubFolderName(c.name), c.sub);
    }
}

}  // namespace
}  // namespace ardelon

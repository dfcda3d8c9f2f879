// SPDX-License-Identifier: MIT
// Writing a picture file: it holds exactly the bytes of the last write.
#include "platform/FileStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace ardelon::platform {
namespace {

// Whatever the file held before, it holds the new bytes and nothing else:
// a longer file is cut to them, an empty or new one grows to them.
TEST(FileStore, AWriteReplacesWhatTheFileHeld) {
    struct Case {
        const char* why;
        std::optional<std::string> before;  // none: no such file yet
        std::string bytes;
    };
    const Case cases[] = {
        {"a new file", std::nullopt, "new bytes"},
        {"a longer file", std::string(100000, 'o'), "short"},
        {"a shorter file", "old", std::string(5000, 'n')},
        {"an empty file", "", "filled"},
        {"nothing written over bytes", "old bytes", ""},
    };
    test::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto path = dir.path() / (std::to_string(++n) + ".jpg");
        if (c.before) std::ofstream(path, std::ios::binary) << *c.before;
        const ByteSet bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(WriteWholeFile(path.string(), bytes), WriteResult::Stored);
        EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
    }
}

}  // namespace
}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
// Reading a file the user names: only a regular one, never waiting for a
// FIFO's writer, never more than the bound.
#include "platform/system/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace ardelon::platform {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, OnlyARegularFileWithinTheBoundIsRead) {
    test::TempDir dir;
    const fs::path root = dir.path();
    std::ofstream(root / "ten", std::ios::binary) << "0123456789";
    std::ofstream(root / "empty", std::ios::binary);
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_directory(root / "folder");
    fs::create_symlink("ten", root / "link");
    fs::create_symlink("/dev/zero", root / "zero");
    fs::create_symlink("nowhere", root / "dangling");

    struct Case {
        const char* name;
        std::size_t maxBytes;
        RegularFileRead outcome;
        std::string bytes;  // what is kept when Read
    };
    const Case cases[] = {
        {"ten", 10, RegularFileRead::Read, "0123456789"},
        {"ten", 9, RegularFileRead::TooLarge, ""},
        {"empty", 0, RegularFileRead::Read, ""},
        {"link", 10, RegularFileRead::Read, "0123456789"},  // a link to a regular file is that file
        {"fifo", 10, RegularFileRead::NotRegular, ""},      // no writer: an open that waited would hang here
        {"zero", 10, RegularFileRead::NotRegular, ""},
        {"folder", 10, RegularFileRead::Folder, ""},
        {"missing", 10, RegularFileRead::Missing, ""},
        {"dangling", 10, RegularFileRead::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "left over";
        int error = 0;
        EXPECT_EQ(ReadRegularFile(root / c.name, c.maxBytes, bytes, error), c.outcome);
        if (c.outcome == RegularFileRead::Read) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }

    std::string bytes;
    int error = 0;
    EXPECT_EQ(ReadRegularFile(root / "ten" / "below", 10, bytes, error), RegularFileRead::Failed);
    EXPECT_EQ(error, ENOTDIR);
}

}  // namespace
}  // namespace ardelon::platform

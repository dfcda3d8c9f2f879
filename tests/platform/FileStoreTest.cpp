// SPDX-License-Identifier: MIT
// Writing a picture file: it holds exactly the bytes of its last whole write,
// and nothing else of ours stays in the folder.
#include "platform/FileStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace ardelon::platform {
namespace {

namespace fs = std::filesystem;

std::size_t EntryCount(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

bool WriteText(StagedFile& file, const std::string& text) {
    return file.Write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Whatever the file held before, it holds the new bytes and nothing else:
// a longer file is cut to them, an empty or new one grows to them.
TEST(FileStore, ACommitReplacesWhatTheFileHeld) {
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
        StagedFile file(path.string());
        // In pieces, as a body arrives.
        for (std::size_t at = 0; at < c.bytes.size(); at += 4096) EXPECT_TRUE(WriteText(file, c.bytes.substr(at, 4096)));
        EXPECT_EQ(file.Commit(), WriteResult::Stored);
        EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
    }
    EXPECT_EQ(EntryCount(dir.path()), std::size(cases));
}

// Until the commit the name shows what it held before; a file dropped
// without a commit leaves nothing; two files of one name never mix.
TEST(FileStore, AFileTakesItsNameOnlyWhenCommitted) {
    test::TempDir dir;
    const auto path = dir.path() / "1.jpg";
    std::ofstream(path, std::ios::binary) << "before";
    {
        StagedFile dropped(path.string());
        EXPECT_TRUE(WriteText(dropped, "never stored"));
        EXPECT_EQ(test::ReadFileBytes(path), "before");
    }
    EXPECT_EQ(test::ReadFileBytes(path), "before");
    EXPECT_EQ(EntryCount(dir.path()), 1u);

    StagedFile first(path.string());
    StagedFile second(path.string());
    EXPECT_TRUE(WriteText(first, std::string(10000, '1')));
    EXPECT_TRUE(WriteText(second, "2"));
    EXPECT_TRUE(WriteText(first, std::string(10000, '1')));
    EXPECT_EQ(second.Commit(), WriteResult::Stored);
    EXPECT_EQ(test::ReadFileBytes(path), "2");
    EXPECT_EQ(first.Commit(), WriteResult::Stored);
    EXPECT_EQ(test::ReadFileBytes(path), std::string(20000, '1'));
    EXPECT_EQ(first.Commit(), WriteResult::Failed);  // once only
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

// Only a plain file is replaced; a missing folder stores nothing.
TEST(FileStore, OnlyAPlainFileIsReplaced) {
    test::TempDir dir;
    std::ofstream(dir.path() / "outside.txt") << "kept";
    fs::create_symlink("outside.txt", dir.path() / "link.jpg");
    fs::create_directory(dir.path() / "folder.jpg");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.jpg").c_str(), 0644), 0);
    for (const char* name : {"link.jpg", "folder.jpg", "pipe.jpg", "missing/1.jpg"}) {
        SCOPED_TRACE(name);
        StagedFile file((dir.path() / name).string());
        WriteText(file, "bytes");
        EXPECT_EQ(file.Commit(), WriteResult::Failed);
    }
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.jpg"));
    EXPECT_EQ(test::ReadFileBytes(dir.path() / "outside.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.jpg"));
    EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe.jpg"));
    EXPECT_EQ(EntryCount(dir.path()), 4u);
}

}  // namespace
}  // namespace ardelon::platform

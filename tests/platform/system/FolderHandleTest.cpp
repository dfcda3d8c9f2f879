// SPDX-License-Identifier: MIT
// Opening a folder to make files relative to it: never a symbolic link in
// its place, unless a path's own folder is asked for.
#include "platform/system/FolderHandle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace ardelon::platform {
namespace {

namespace fs = std::filesystem;

TEST(FolderHandle, ALinkInThePlaceOfTheFolderIsNotOpened) {
    test::TempDir dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "folder");
    fs::create_symlink("folder", root / "link");
    fs::create_symlink("nowhere", root / "dangling");
    std::ofstream(root / "file") << "x";
    // Links on the way are followed: the user's own choice of the folder.
    fs::create_symlink(".", root / "up");

    struct Case {
        const char* name;
        bool opens;          // by its path, or by its name in the open root
        bool opensFollowed;  // as the folder of a path
    };
    const Case cases[] = {
        {"folder", true, true}, {"link", false, true},     {"dangling", false, false},
        {"file", false, false}, {"missing", false, false}, {"up/folder", true, true},
    };
    const FolderHandle parent = FolderHandle::Open(SystemPath{root.string()});
    ASSERT_TRUE(parent.IsOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemPath path{(root / c.name).string()};
        const FolderHandle byPath = FolderHandle::Open(path);
        EXPECT_EQ(byPath.IsOpen(), c.opens);
        EXPECT_EQ(byPath.Error().operator bool(), !c.opens);
        EXPECT_EQ(FolderHandle::Open(path, FolderHandle::LastLink::Followed).IsOpen(), c.opensFollowed);
        const FolderHandle byName = parent.OpenFolder(SystemPath{c.name});
        EXPECT_EQ(byName.IsOpen(), c.opens);
        EXPECT_EQ(byName.Path(), path);
        EXPECT_EQ(parent.Holds(SystemPath{c.name}), std::string(c.name) != "missing");
    }
}

// A folder is made and removed inside the open folder; a name that is taken,
// by a link too, is not made, and a folder that holds something stays.
TEST(FolderHandle, FoldersAreMadeAndRemovedInsideTheOpenFolder) {
    test::TempDir dir;
    const fs::path root = dir.path() / "root";
    fs::create_directory(root);
    fs::create_directory(dir.path() / "elsewhere");
    fs::create_symlink("../elsewhere", root / "link");
    const FolderHandle parent = FolderHandle::Open(SystemPath{root.string()});
    fs::rename(root, dir.path() / "away");
    fs::create_symlink("elsewhere", root);

    EXPECT_FALSE(parent.MakeFolder(SystemPath{"new"}));
    EXPECT_EQ(parent.MakeFolder(SystemPath{"new"}), std::errc::file_exists);
    EXPECT_EQ(parent.MakeFolder(SystemPath{"link"}), std::errc::file_exists);
    std::ofstream(dir.path() / "away" / "new" / "kept") << "x";
    EXPECT_FALSE(parent.RemoveEmptyFolder(SystemPath{"new"}));
    EXPECT_FALSE(parent.MakeFolder(SystemPath{"empty"}));
    EXPECT_TRUE(parent.RemoveEmptyFolder(SystemPath{"empty"}));

    EXPECT_TRUE(fs::is_directory(dir.path() / "away" / "new"));
    EXPECT_FALSE(fs::exists(dir.path() / "away" / "empty"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

}  // namespace
}  // namespace ardelon::platform

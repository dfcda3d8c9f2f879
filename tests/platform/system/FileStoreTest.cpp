// SPDX-License-Identifier: MIT
// Writing a picture file: it holds exactly the bytes of its last whole write,
// and nothing else of ours stays in the folder.
#include "platform/system/FileStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/StagedNames.h"
#include "tests/support/TempDir.h"

namespace ardelon::platform {
namespace {

namespace fs = std::filesystem;

// Where the files are written: a folder of the temporary file system, which
// has unnamed files, or one seen through FUSE (bindfs), which has none, so
// that the named temporary files are used.
enum class Kind { Unnamed, Named };

class FileStore : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        folder_ = dir_.path();
        if (GetParam() == Kind::Unnamed) return;
        if (geteuid() != 0 || std::system("command -v bindfs >/dev/null") != 0 || ::access("/dev/fuse", F_OK) != 0)
            GTEST_SKIP() << "bindfs, /dev/fuse and root are needed for a folder without unnamed files";
        source_ = dir_.path() / "source";
        folder_ = dir_.path() / "seen";
        fs::create_directory(source_);
        fs::create_directory(folder_);
        const std::string mount = "bindfs '" + source_.string() + "' '" + folder_.string() + "'";
        if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "bindfs could not mount";
        mounted_ = true;
        const int probe = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (probe >= 0) ::close(probe);
        ASSERT_LT(probe, 0) << "this FUSE has unnamed files";
    }
    void TearDown() override {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    const fs::path& Folder() const { return folder_; }

private:
    test::TempDir dir_;
    fs::path source_;
    fs::path folder_;
    bool mounted_ = false;
};

INSTANTIATE_TEST_SUITE_P(Folders, FileStore, ::testing::Values(Kind::Unnamed, Kind::Named),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Unnamed ? "UnnamedFiles" : "NoUnnamedFiles";
                         });

// What only named staged files show.
class FileStoreWithoutUnnamedFiles : public FileStore {};
INSTANTIATE_TEST_SUITE_P(Folders, FileStoreWithoutUnnamedFiles, ::testing::Values(Kind::Named),
                         [](const ::testing::TestParamInfo<Kind>&) { return std::string("NoUnnamedFiles"); });

// A new folder on a file system other than the test folder's (/dev/shm, where
// it is a tmpfs of its own); empty when there is none.
fs::path OtherFileSystemFolder(const fs::path& testFolder) {
    struct stat here {
    }, there{};
    if (::stat("/dev/shm", &there) != 0 || ::stat(testFolder.c_str(), &here) != 0 || here.st_dev == there.st_dev ||
        ::access("/dev/shm", W_OK) != 0) {
        return {};
    }
    const fs::path folder = fs::path("/dev/shm") / ("ardelon-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

std::size_t EntryCount(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

bool WriteText(StagedFile& file, const std::string& text) {
    return file.Write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The window ends its process without running destructors (Esc during a
// download): the pictures in flight must leave no temporary file of theirs
// in the folder.
TEST_P(FileStore, AQuickExitLeavesNoStagedFileBehind) {
    const fs::path folder = Folder();
    EXPECT_EXIT(
        {
            StagedFile first(SystemPath{(folder / "1.jpg").string()});
            StagedFile second(SystemPath{(folder / "2.jpg").string()});
            if (!WriteText(first, "part of 1") || !WriteText(second, "part of 2")) std::_Exit(1);
            RemoveStagedNames();
            // None is made after it, for a worker still running.
            StagedFile late(SystemPath{(folder / "3.jpg").string()});
            std::_Exit(late.Usable() && GetParam() == Kind::Named ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(EntryCount(folder), 0u);
}

// A process that was killed leaves its staged files; the next one to stage a
// file in that folder removes them, but not those of a process still running
// (here, the test's parent), nor any other name.
TEST_P(FileStoreWithoutUnnamedFiles, StagedFilesOfAGoneProcessGoWithTheNextRun) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) std::_Exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string ofGone = ".ardelon-" + std::to_string(gone) + "-0000abcd";
    const std::vector<std::string> kept = {
        ".ardelon-" + std::to_string(::getppid()) + "-0000abcd",  // running
        ".ardelon-0000abcd",                                      // no process in the name
        ".ardelon-" + std::to_string(gone) + "-part",             // not a name of ours
        "1.jpg.part",
    };
    test::WriteFileBytes(Folder() / ofGone, "left by a killed run");
    for (const std::string& name : kept) test::WriteFileBytes(Folder() / name, "someone else's");

    StagedFile file(SystemPath{(Folder() / "1.jpg").string()});
    EXPECT_TRUE(WriteText(file, "picture"));
    EXPECT_EQ(file.Commit(), WriteResult::Stored);

    EXPECT_FALSE(fs::exists(Folder() / ofGone));
    for (const std::string& name : kept) EXPECT_EQ(test::ReadFileBytes(Folder() / name), "someone else's") << name;
    EXPECT_EQ(test::ReadFileBytes(Folder() / "1.jpg"), "picture");
    EXPECT_EQ(EntryCount(Folder()), kept.size() + 1);
}

// Whatever the file held before, it holds the new bytes and nothing else:
// a longer file is cut to them, an empty or new one grows to them.
TEST_P(FileStore, ACommitReplacesWhatTheFileHeld) {
    struct Case {
        const char* why;
        std::optional<std::string> before;  // none: no such file yet
        std::string bytes;
    };
    const Case cases[] = {
        {"a new file", std::nullopt, "new bytes"},         {"a longer file", std::string(100000, 'o'), "short"},
        {"a shorter file", "old", std::string(5000, 'n')}, {"an empty file", "", "filled"},
        {"nothing written over bytes", "old bytes", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto path = Folder() / (std::to_string(++n) + ".jpg");
        if (c.before) std::ofstream(path, std::ios::binary) << *c.before;
        StagedFile file(SystemPath{path.string()});
        // In pieces, as a body arrives.
        for (std::size_t at = 0; at < c.bytes.size(); at += 4096)
            EXPECT_TRUE(WriteText(file, c.bytes.substr(at, 4096)));
        EXPECT_EQ(file.Commit(), WriteResult::Stored);
        EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
        // The mode of any new file: 0666 less the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
    }
    EXPECT_EQ(EntryCount(Folder()), std::size(cases));
}

// Replacing a file never takes its name away, not even for a moment: a
// process that ends in the middle (a signal's backstop) leaves the old file or
// the new one. The folder's watch sees every removal of a name there.
TEST_P(FileStore, AReplacedFileKeepsItsNameThroughout) {
    const fs::path folder = Folder();
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const struct Case {
        const char* name;
        const char* before;
    } cases[] = {{"1.jpg", "old"}, {"2.jpg", ""}, {"3.jpg", "a longer old file"}};
    for (const Case& c : cases) test::WriteFileBytes(folder / c.name, c.before);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_DELETE | IN_MOVED_FROM), 0);
    for (const Case& c : cases) {
        StagedFile file(SystemPath{(folder / c.name).string()});
        EXPECT_TRUE(WriteText(file, std::string("new ") + c.name));
        EXPECT_EQ(file.Commit(), WriteResult::Stored);
        EXPECT_EQ(test::ReadFileBytes(folder / c.name), std::string("new ") + c.name);
    }
    alignas(inotify_event) char events[64 * 1024];
    const ssize_t got = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        const std::string name = event->len > 0 ? event->name : "";
        for (const Case& c : cases) EXPECT_NE(name, c.name) << "the name was taken away before the new file had it";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    ::close(watch);
    EXPECT_EQ(EntryCount(folder), std::size(cases));
}

// Until the commit the name shows what it held before; a file dropped
// without a commit leaves nothing; two files of one name never mix.
TEST_P(FileStore, AFileTakesItsNameOnlyWhenCommitted) {
    const auto path = Folder() / "1.jpg";
    std::ofstream(path, std::ios::binary) << "before";
    {
        StagedFile dropped(SystemPath{path.string()});
        EXPECT_TRUE(WriteText(dropped, "never stored"));
        EXPECT_EQ(test::ReadFileBytes(path), "before");
    }
    EXPECT_EQ(test::ReadFileBytes(path), "before");
    EXPECT_EQ(EntryCount(Folder()), 1u);

    StagedFile first(SystemPath{path.string()});
    StagedFile second(SystemPath{path.string()});
    EXPECT_TRUE(WriteText(first, std::string(10000, '1')));
    EXPECT_TRUE(WriteText(second, "2"));
    EXPECT_TRUE(WriteText(first, std::string(10000, '1')));
    EXPECT_EQ(second.Commit(), WriteResult::Stored);
    EXPECT_EQ(test::ReadFileBytes(path), "2");
    EXPECT_EQ(first.Commit(), WriteResult::Stored);
    EXPECT_EQ(test::ReadFileBytes(path), std::string(20000, '1'));
    EXPECT_EQ(first.Commit(), WriteResult::Failed);  // once only
    EXPECT_EQ(EntryCount(Folder()), 1u);
}

// Only a plain file is replaced; a missing folder stores nothing.
TEST_P(FileStore, OnlyAPlainFileIsReplaced) {
    const fs::path& folder = Folder();
    std::ofstream(folder / "outside.txt") << "kept";
    fs::create_symlink("outside.txt", folder / "link.jpg");
    fs::create_directory(folder / "folder.jpg");
    ASSERT_EQ(::mkfifo((folder / "pipe.jpg").c_str(), 0644), 0);
    for (const char* name : {"link.jpg", "folder.jpg", "pipe.jpg", "missing/1.jpg"}) {
        SCOPED_TRACE(name);
        StagedFile file(SystemPath{(folder / name).string()});
        WriteText(file, "bytes");
        EXPECT_EQ(file.Commit(), WriteResult::Failed);
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.jpg"));
    EXPECT_EQ(test::ReadFileBytes(folder / "outside.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(folder / "folder.jpg"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.jpg"));
    EXPECT_EQ(EntryCount(folder), 4u);
}

// A file staged for one folder can be named in another, as the picture
// fetched ahead of its turn is when the folder changed meanwhile: in a folder
// of the same file system, of another one (a copy), or not at all when the
// folder is gone; the first folder keeps nothing either way.
TEST_P(FileStore, AFileNamedInAnotherFolderLandsThereWhole) {
    const std::string bytes(300000, 'p');
    const fs::path sameSystem = Folder() / "other";
    fs::create_directory(sameSystem);
    std::vector<std::pair<fs::path, WriteResult>> targets = {{sameSystem / "1.jpg", WriteResult::Stored},
                                                             {Folder() / "gone" / "1.jpg", WriteResult::Failed}};
    const fs::path otherSystem = OtherFileSystemFolder(Folder());
    if (!otherSystem.empty()) targets.emplace_back(otherSystem / "1.jpg", WriteResult::Stored);
    for (const auto& [target, result] : targets) {
        SCOPED_TRACE(target.string());
        {
            StagedFile file(SystemPath{(Folder() / "1.jpg").string()});
            EXPECT_TRUE(WriteText(file, bytes));
            EXPECT_EQ(file.CommitAs(SystemPath{target.string()}), result);
        }
        // The gtest assertions expand to an if-else of their own: braces keep
        // each one under its own condition.
        if (result == WriteResult::Stored) {
            EXPECT_EQ(test::ReadFileBytes(target), bytes);
        }
        if (result == WriteResult::Failed) {
            EXPECT_FALSE(fs::exists(target));
        }
        EXPECT_EQ(EntryCount(Folder()), 1u);  // only the other folder
    }
    if (!otherSystem.empty()) fs::remove_all(otherSystem);
}

// A file staged from the start of another (an earlier run's cut picture)
// and what came after it; a source shorter than asked stores nothing.
TEST_P(FileStore, AFileStagedFromAnEarlierOneHoldsItsStartThenTheRest) {
    const auto path = Folder() / "1.jpg";
    std::ofstream(path, std::ios::binary) << "0123456789";
    struct Case {
        const char* why;
        std::uint64_t copied;
        bool copies;
        std::string after;  // the file after the commit
    };
    const Case cases[] = {
        {"all of it", 10, true, "0123456789rest"},
        {"its start", 4, true, "0123rest"},
        {"more than it holds", 11, false, "0123rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StagedFile file(SystemPath{path.string()});
        EXPECT_EQ(file.WriteCopyOf(SystemPath{path.string()}, c.copied), c.copies);
        WriteText(file, "rest");
        EXPECT_EQ(file.Commit() == WriteResult::Stored, c.copies);
        EXPECT_EQ(test::ReadFileBytes(path), c.after);
    }
}

// The size of a plain file only.
TEST_P(FileStore, OnlyAPlainFileHasASize) {
    std::ofstream(Folder() / "plain.jpg", std::ios::binary) << "12345";
    std::ofstream(Folder() / "empty.jpg", std::ios::binary);
    fs::create_directory(Folder() / "folder.jpg");
    fs::create_symlink(Folder() / "plain.jpg", Folder() / "link.jpg");
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"plain.jpg", 5},
        {"empty.jpg", 0},
        {"folder.jpg", std::nullopt},
        {"link.jpg", std::nullopt},
        {"missing.jpg", std::nullopt},
    };
    for (const auto& [name, size] : cases) {
        SCOPED_TRACE(name);
        const std::optional<PlainFileFacts> facts = PlainFile(SystemPath{(Folder() / name).string()});
        EXPECT_EQ(facts.has_value(), size.has_value());
        if (facts && size) {
            EXPECT_EQ(facts->size, *size);
        }
    }
}

// A staged file given a time of last change has it once named, also when it
// is copied to another file system; without one it has the time it was written.
TEST_P(FileStore, ANamedFileHasTheTimeItWasGiven) {
    const auto path = Folder() / "1.jpg";
    const std::int64_t given = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    std::vector<fs::path> targets = {path};
    const fs::path otherSystem = OtherFileSystemFolder(Folder());
    if (!otherSystem.empty()) targets.push_back(otherSystem / "1.jpg");
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        for (bool withTime : {true, false}) {
            const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
            StagedFile file(SystemPath{path.string()});
            WriteText(file, "picture");
            if (withTime) file.SetModified(given);
            ASSERT_EQ(file.CommitAs(SystemPath{target.string()}), WriteResult::Stored);
            const std::optional<PlainFileFacts> facts = PlainFile(SystemPath{target.string()});
            ASSERT_TRUE(facts);
            if (withTime) {
                EXPECT_EQ(facts->modified, given);
            } else {
                EXPECT_GE(facts->modified, before - 1);
            }
        }
    }
    if (!otherSystem.empty()) fs::remove_all(otherSystem);
}

// A file made relative to an open folder lands in that folder although its
// path was given to a link to another folder meanwhile: staged, sized, copied
// from and named there, with nothing of ours left in either folder. Only a
// path, asked afresh, leads through the link.
TEST_P(FileStore, AnOpenFolderKeepsItsFilesWhenItsPathLeadsElsewhere) {
    const fs::path mine = Folder() / "mine";
    const fs::path away = Folder() / "away";
    const fs::path other = Folder() / "other";
    fs::create_directory(mine);
    fs::create_directory(other);
    std::ofstream(mine / "2.jpg", std::ios::binary) << "0123456789";
    const FolderHandle folder = FolderHandle::Open(SystemPath{mine.string()});
    ASSERT_TRUE(folder.IsOpen()) << folder.Error().message();
    const FolderEntry one{folder, SystemPath{"1.jpg"}};
    const FolderEntry two{folder, SystemPath{"2.jpg"}};

    StagedFile before(one);  // staged before the swap, named after it
    EXPECT_TRUE(WriteText(before, "one"));
    fs::rename(mine, away);
    fs::create_symlink("other", mine);
    StagedFile after(two);  // staged after it, from the earlier file
    EXPECT_EQ(PlainFile(two).value_or(PlainFileFacts{}).size, 10u);
    EXPECT_FALSE(PlainFile(SystemPath{(mine / "2.jpg").string()}));
    EXPECT_TRUE(after.WriteCopyOf(two, 4));
    EXPECT_TRUE(WriteText(after, "rest"));
    EXPECT_EQ(before.Commit(), WriteResult::Stored);
    EXPECT_EQ(after.CommitAs(two), WriteResult::Stored);

    EXPECT_EQ(test::ReadFileBytes(away / "1.jpg"), "one");
    EXPECT_EQ(test::ReadFileBytes(away / "2.jpg"), "0123rest");
    EXPECT_EQ(EntryCount(away), 2u);
    EXPECT_EQ(EntryCount(other), 0u);
}

}  // namespace
}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
// Extended attributes on a staged file: set before the file has its name,
// and a refusal of the file system told apart from a value it cannot keep.
#include "platform/system/ExtendedAttributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/system/FileStore.h"
#include "tests/support/TempDir.h"

namespace ardelon::platform {
namespace {

// A file system's answers, as the seam gives them.
int g_failWith = 0;
int FailingCall(int, const char*, const void*, std::size_t, int) {
    errno = g_failWith;
    return -1;
}

TEST(ExtendedAttributes, ARefusalIsToldApartFromAValueNotKept) {
    struct Case {
        int error;
        bool refuses;
    };
    const std::vector<Case> cases = {
        {ENOTSUP, true}, {EPERM, true}, {E2BIG, false}, {ERANGE, false}, {ENOSPC, false}, {EDQUOT, false},
    };
    for (const Case& c : cases) {
        g_failWith = c.error;
        const int error = SetFileAttributes(-1, {{"user.a", "1"}}, FailingCall);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(RefusesAttributes(error), c.refuses) << c.error;
    }
    EXPECT_EQ(SetFileAttributes(-1, {}, FailingCall), 0);
}

// The file has its attributes as soon as it has its name; where the temporary
// folder's file system keeps no user attributes, the file is named all the same.
TEST(ExtendedAttributes, AStagedFileIsNamedWithItsAttributes) {
    test::TempDir dir;
    const std::string path = (dir.path() / "1.jpg").string();
    StagedFile file(SystemPath{path});
    ASSERT_TRUE(file.Write(reinterpret_cast<const unsigned char*>("abc"), 3));
    file.SetAttributes({{"user.xdg.origin.url", "http://a.example/1.jpg"}, {"user.xdg.referrer.url", "http://a/"}});
    ASSERT_EQ(file.Commit(), WriteResult::Stored);
    if (RefusesAttributes(file.AttributesError())) GTEST_SKIP() << "no user attributes here";
    EXPECT_EQ(file.AttributesError(), 0);
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), "user.xdg.origin.url", value, sizeof value);
    ASSERT_GT(size, 0);
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(size)), "http://a.example/1.jpg");
}

// The digest is of the bytes written after it was asked for: asked first, of
// the whole file ("abc" in two pieces; FIPS 180-2's example).
TEST(ExtendedAttributes, AStagedFileDigestsWhatItWrites) {
    test::TempDir dir;
    StagedFile file(SystemPath{(dir.path() / "1.jpg").string()});
    file.KeepDigest();
    ASSERT_TRUE(file.Write(reinterpret_cast<const unsigned char*>("ab"), 2));
    ASSERT_TRUE(file.Write(reinterpret_cast<const unsigned char*>("c"), 1));
    ASSERT_EQ(file.Commit(), WriteResult::Stored);
    EXPECT_EQ(file.Sha256Hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    StagedFile without(SystemPath{(dir.path() / "2.jpg").string()});
    EXPECT_EQ(without.Sha256Hex(), "");
}

}  // namespace
}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace ardelon::test {

// Whether `fd` is a plain file in `folder` (a full path, as the kernel names
// it), named or not: an unnamed file is shown as "FOLDER/#INODE (deleted)".
// For the libraries that tests put into the program under test.
inline bool IsPlainFileIn(int fd, const char* folder) {
    struct stat facts {};
    if (!folder || ::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) return false;
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length < 0) return false;
    const std::string prefix = std::string(folder) + "/";
    return std::string(target, static_cast<std::size_t>(length)).rfind(prefix, 0) == 0;
}

}  // namespace ardelon::test

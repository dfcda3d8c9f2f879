// SPDX-License-Identifier: MIT
// Put before libc into the program under test (LD_PRELOAD): every write to a
// plain file in the folder that ARDELON_TEST_FULL_FOLDER names fails with
// ENOSPC, as on a full disk; all other writes go through.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool InFullFolder(int fd) {
    const char* folder = std::getenv("ARDELON_TEST_FULL_FOLDER");
    struct stat facts {};
    if (!folder || ::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) return false;
    // An unnamed file is shown as "FOLDER/#INODE (deleted)".
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length < 0) return false;
    const std::string prefix = std::string(folder) + "/";
    return std::string(target, static_cast<std::size_t>(length)).rfind(prefix, 0) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write next = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    const int saved = errno;
    if (InFullFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    errno = saved;
    return next(fd, data, size);
}

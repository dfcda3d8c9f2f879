// SPDX-License-Identifier: MIT
// Put before libc into the program under test (LD_PRELOAD): every write to a
// plain file in the folder that ARDELON_TEST_FULL_FOLDER names fails with
// ENOSPC, as on a full disk; all other writes go through.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tests/cli/PlainFileInFolder.h"

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write next = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    const int saved = errno;
    if (ardelon::test::IsPlainFileIn(fd, std::getenv("ARDELON_TEST_FULL_FOLDER"))) {
        errno = ENOSPC;
        return -1;
    }
    errno = saved;
    return next(fd, data, size);
}

// SPDX-License-Identifier: MIT
// Put into the program under test (LD_PRELOAD): every write to a plain file
// in the folder that ARDELON_TEST_STUCK_FOLDER names never returns, as on a
// disk that does not move; the first one makes the file
// ARDELON_TEST_STUCK_MARK, so that the test knows a write hangs. All other
// writes go through.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tests/cli/PlainFileInFolder.h"

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write next = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    const int saved = errno;
    if (ardelon::test::IsPlainFileIn(fd, std::getenv("ARDELON_TEST_STUCK_FOLDER"))) {
        if (const char* mark = std::getenv("ARDELON_TEST_STUCK_MARK")) {
            const int made = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (made >= 0) ::close(made);
        }
        for (;;) {
            const timespec minute{60, 0};
            ::nanosleep(&minute, nullptr);
        }
    }
    errno = saved;
    return next(fd, data, size);
}

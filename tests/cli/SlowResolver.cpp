// SPDX-License-Identifier: MIT
// Put into the program under test (LD_PRELOAD): looking up the host name that
// ARDELON_TEST_SLOW_HOST names takes ten minutes, as with a name server that
// does not answer, and begins by making the file ARDELON_TEST_SLOW_MARK, so
// that the test knows the lookup is under way. Other names resolve as usual.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Lookup next = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    const char* slow = std::getenv("ARDELON_TEST_SLOW_HOST");
    if (!node || !slow || std::strcmp(node, slow) != 0) return next(node, service, hints, result);
    if (const char* mark = std::getenv("ARDELON_TEST_SLOW_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    // To an absolute time, so that a signal that cuts the sleep short does not end it.
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += 600;
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
    return EAI_AGAIN;
}

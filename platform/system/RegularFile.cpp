// SPDX-License-Identifier: MIT
#include "platform/system/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ardelon::platform {
namespace {

// The descriptor, closed when it goes out of scope.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                                int& error) {
    bytes.clear();
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        error = errno;
        return error == ENOENT ? RegularFileRead::Missing : RegularFileRead::Failed;
    }
    struct stat facts {};
    if (::fstat(file.fd, &facts) != 0) {
        error = errno;
        return RegularFileRead::Failed;
    }
    if (S_ISDIR(facts.st_mode)) return RegularFileRead::Folder;
    if (!S_ISREG(facts.st_mode)) return RegularFileRead::NotRegular;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return RegularFileRead::Failed;
        }
        if (got == 0) return RegularFileRead::Read;
        if (static_cast<std::size_t>(got) > maxBytes - bytes.size()) return RegularFileRead::TooLarge;
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace ardelon::platform

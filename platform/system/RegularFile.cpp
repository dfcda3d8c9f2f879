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
        // A failed open leaves -1 here, which is not closed. The close runs after `error` has been
        // set, so it cannot change the errno reported.
        if (fd >= 0) ::close(fd);
    }
};

// The bytes of the file opened as `file` (-1 with errno when it was not).
RegularFileRead ReadOpened(const OpenFile& file, std::size_t maxBytes, std::string& bytes, int& error) {
    bytes.clear();
    if (file.fd < 0) {
        // Still the errno of the open, so nothing that may change it can come between the open and
        // this line.
        error = errno;
        return error == ENOENT ? RegularFileRead::Missing : RegularFileRead::Failed;
    }
    struct stat facts {};
    if (::fstat(file.fd, &facts) != 0) {
        error = errno;
        return RegularFileRead::Failed;
    }
    // Opening a folder read-only succeeds, so it is told apart here, not by the open.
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
        // `bytes` never grows past `maxBytes`, so the subtraction cannot wrap. With a bound of
        // 100000, a first block of 65536 leaves 34464; a next block of 40000 gives TooLarge, and
        // `bytes` keeps the first 65536.
        if (static_cast<std::size_t>(got) > maxBytes - bytes.size()) return RegularFileRead::TooLarge;
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                                int& error) {
    // Without O_NOFOLLOW, a link to a regular file is read, unlike in the entry form.
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    return ReadOpened(file, maxBytes, bytes, error);
}

RegularFileRead ReadRegularFile(const FolderEntry& entry, std::size_t maxBytes, std::string& bytes, int& error) {
    // No open is tried on a closed folder, so errno is set by hand for ReadOpened, which then
    // gives Failed.
    if (!entry.folder.IsOpen()) errno = EBADF;
    const OpenFile file{entry.folder.IsOpen() ? ::openat(entry.folder.Descriptor(), entry.name.bytes.c_str(),
                                                         O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)
                                              : -1};
    if (file.fd < 0 && errno == ELOOP) return RegularFileRead::NotRegular;
    return ReadOpened(file, maxBytes, bytes, error);
}

}  // namespace ardelon::platform

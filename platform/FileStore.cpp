// SPDX-License-Identifier: MIT
#include "platform/FileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/CodePage.h"

namespace ardelon::platform {
namespace {

bool WriteAll(int fd, const ByteSet& bytes) {
    const unsigned char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

WriteResult WriteWholeFile(const Text& path, const ByteSet& bytes) {
    if (path.empty()) return WriteResult::Failed;
    const std::string fsPath = Cp936ToUtf8(path);
    // Only a plain file is written. A link named like the file is not followed
    // (it may point out of the folder), and a pipe or device neither takes the
    // bytes nor holds the thread: opening without blocking lets it be refused.
    int fd = ::open(fsPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return WriteResult::Failed;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return WriteResult::Failed;
    }
    // Exclusive use while writing: the lock is taken before the file is
    // emptied, so a second writer never truncates or interleaves with the first.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return WriteResult::Busy;
    }
    // A writer that failed removes its file (below); one that opened the same
    // file meanwhile now holds a file without a name, and stores nothing.
    if (::fstat(fd, &opened) != 0 || opened.st_nlink == 0) {
        ::close(fd);
        return WriteResult::Busy;
    }
    // Only a file that holds bytes is emptied: on ext4, truncating even an
    // empty new file makes its close push the new data to the disk at once.
    if (opened.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return WriteResult::Failed;
    }
    if (!WriteAll(fd, bytes)) {
        // A write cut short (a full disk, say) stores nothing rather than part
        // of a picture that would pass for a whole one. What the file held
        // before went with the truncation; the name goes only while it is
        // still this file's.
        struct stat named {};
        const bool same = ::stat(fsPath.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
                          named.st_ino == opened.st_ino;
        if (same) ::unlink(fsPath.c_str());
        ::close(fd);
        return WriteResult::Failed;
    }
    return ::close(fd) == 0 ? WriteResult::Stored : WriteResult::Failed;
}

bool CreateFolder(const Text& path) {
    if (path.empty()) return false;
    return ::mkdir(Cp936ToUtf8(path).c_str(), 0777) == 0;
}

Text ProgramFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return Text();
    return Utf8ToCp936(exe.parent_path().string());
}

void MakeProgramFolderCurrent() {
    Text folder = ProgramFolder();
    if (!folder.empty()) (void)::chdir(Cp936ToUtf8(folder).c_str());
}

}  // namespace ardelon::platform

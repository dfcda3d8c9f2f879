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
    int fd = ::open(fsPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return WriteResult::Failed;
    // Exclusive use while writing: the lock is taken before the file is
    // emptied, so a second writer never truncates or interleaves with the first.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return WriteResult::Busy;
    }
    bool ok = ::ftruncate(fd, 0) == 0 && WriteAll(fd, bytes);
    ok = (::close(fd) == 0) && ok;
    return ok ? WriteResult::Stored : WriteResult::Failed;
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

// SPDX-License-Identifier: MIT
#include "platform/system/FolderHandle.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace ardelon::platform {
namespace {

// A folder opened only to name things relative to it: it needs no right to
// read the folder, only to reach it.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

}  // namespace

struct FolderHandle::Owned {
    explicit Owned(int fd) : fd(fd) {}
    ~Owned() { ::close(fd); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    int fd;
    mutable std::atomic<int> reportsAtClose{-1};  // unknown until asked
};

int FolderHandle::Descriptor() const { return descriptor_ ? descriptor_->fd : -1; }

bool FolderHandle::ReportsAtClose() const {
    if (!descriptor_) return true;
    int known = descriptor_->reportsAtClose.load(std::memory_order_relaxed);
    if (known < 0) {
        // ext2/3/4, XFS and tmpfs have no flush at close: their write errors
        // show at the write itself. Any other file system, or none known,
        // may report.
        struct statfs system {};
        const bool local =
            ::fstatfs(descriptor_->fd, &system) == 0 &&
            (system.f_type == EXT4_SUPER_MAGIC || system.f_type == XFS_SUPER_MAGIC || system.f_type == TMPFS_MAGIC);
        known = local ? 0 : 1;
        descriptor_->reportsAtClose.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

FolderHandle FolderHandle::Open(const SystemPath& path, LastLink last) {
    FolderHandle folder;
    folder.path_ = path;
    if (path.empty()) {
        folder.error_ = std::make_error_code(std::errc::no_such_file_or_directory);
        return folder;
    }
    // O_NOFOLLOW: a link as the last part is not opened as a folder (a path
    // that ends in a separator still asks for what the link points to).
    const int flags = kFolderFlags | (last == LastLink::Refused ? O_NOFOLLOW : 0);
    folder.Adopt(::open(path.bytes.c_str(), flags));
    return folder;
}

FolderHandle FolderHandle::OpenFolder(const SystemPath& name) const {
    FolderHandle folder;
    folder.path_ = Joined(path_, name);
    folder.error_ = error_;
    if (!IsOpen()) return folder;
    folder.Adopt(::openat(Descriptor(), name.bytes.c_str(), kFolderFlags | O_NOFOLLOW));
    return folder;
}

void FolderHandle::Adopt(int fd) {
    if (fd < 0) {
        error_ = std::error_code(errno, std::generic_category());
        return;
    }
    descriptor_ = std::make_shared<const Owned>(fd);
    error_.clear();
}

std::error_code FolderHandle::MakeFolder(const SystemPath& name) const {
    if (!IsOpen()) return error_;
    if (::mkdirat(Descriptor(), name.bytes.c_str(), 0777) == 0) return {};
    return std::error_code(errno, std::generic_category());
}

bool FolderHandle::RemoveEmptyFolder(const SystemPath& name) const {
    return IsOpen() && ::unlinkat(Descriptor(), name.bytes.c_str(), AT_REMOVEDIR) == 0;
}

bool FolderHandle::Holds(const SystemPath& name) const {
    struct stat entry {};
    return IsOpen() && ::fstatat(Descriptor(), name.bytes.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
}

FolderEntry EntryOfPath(const SystemPath& path) {
    const std::string& bytes = path.bytes;
    const std::size_t separator = bytes.rfind(kPathSeparator);
    if (separator == std::string::npos) return {FolderHandle::Open({"."}, FolderHandle::LastLink::Followed), path};
    const SystemPath folder{separator == 0 ? bytes.substr(0, 1) : bytes.substr(0, separator)};
    return {FolderHandle::Open(folder, FolderHandle::LastLink::Followed), SystemPath{bytes.substr(separator + 1)}};
}

}  // namespace ardelon::platform

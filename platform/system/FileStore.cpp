// SPDX-License-Identifier: MIT
#include "platform/system/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/text/CodePage.h"

namespace ardelon::platform {
namespace {

// The folder part of a path, "." when it names none.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Anything at `path` but a plain file is not replaced; nothing there is fine.
bool MayReplace(const std::string& path) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) != 0) return errno == ENOENT;
    return S_ISREG(existing.st_mode);
}

// Gives the unnamed file `fd` the name `path`, in place of a plain file of
// that name. The name is taken away and given again (a link cannot replace),
// so a reader may find no file for a moment, never a mixed one; a writer that
// links in between makes this one try again.
bool LinkInPlace(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
        // Without the right to link by descriptor, through its /proc name.
        if (errno != EEXIST && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST || !MayReplace(path)) return false;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    }
    return false;
}

}  // namespace

StagedFile::StagedFile(const Text& path) {
    if (path.empty()) {
        failed_ = true;
        return;
    }
    path_ = path;
    fsPath_ = Cp936ToUtf8(path);
    // Readable too, for the copy that another file system needs.
    const std::string folder = FolderOf(fsPath_);
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a hidden name of our own, made exclusively
        // (and with the mode a new file gets, which mkstemp would not give).
        std::random_device random;
        for (int attempt = 0; fd_ < 0 && attempt < 16; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, "/.ardelon-%08x", static_cast<unsigned>(random()));
            std::string name = folder + suffix;
            fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                tempPath_ = std::move(name);
            else if (errno != EEXIST)
                break;
        }
    }
    failed_ = fd_ < 0;
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

bool StagedFile::Write(const unsigned char* data, std::size_t size) {
    while (!failed_ && size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return !failed_;
}

bool StagedFile::WriteCopyOf(const Text& source, std::uint64_t bytes) {
    if (failed_) return false;
    const int in = ::open(Cp936ToUtf8(source).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    unsigned char buffer[64 * 1024];
    while (in >= 0 && bytes > 0) {
        const ssize_t n = ::read(in, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(bytes, sizeof buffer)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !Write(buffer, static_cast<std::size_t>(n))) break;
        bytes -= static_cast<std::uint64_t>(n);
    }
    if (in >= 0) ::close(in);
    if (bytes > 0) failed_ = true;
    return !failed_;
}

WriteResult StagedFile::Commit() {
    if (failed_ || fd_ < 0) return WriteResult::Failed;
    failed_ = true;  // once only
    if (modified_) {
        // Access time now; a time the file system cannot hold leaves the write's.
        const struct timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(*modified_), 0}};
        (void)::futimens(fd_, times);
    }
    bool stored;
    if (tempPath_.empty()) {
        stored = MayReplace(fsPath_) && LinkInPlace(fd_, fsPath_);
    } else {
        // rename never follows a link at the target; the check keeps a pipe
        // or a link named like the file from being replaced.
        stored = MayReplace(fsPath_) && ::rename(tempPath_.c_str(), fsPath_.c_str()) == 0;
        if (stored) tempPath_.clear();
    }
    if (!stored && errno == EXDEV) return CopyToOtherFileSystem();
    // A delayed write error (a full disk on some file systems) shows at
    // close; the name goes again while it is still this file's.
    struct stat own {};
    const bool known = ::fstat(fd_, &own) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (stored && !closed) {
        struct stat named {};
        if (known && ::lstat(fsPath_.c_str(), &named) == 0 && named.st_dev == own.st_dev &&
            named.st_ino == own.st_ino) {
            ::unlink(fsPath_.c_str());
        }
        stored = false;
    }
    return stored ? WriteResult::Stored : WriteResult::Failed;
}

WriteResult StagedFile::CommitAs(const Text& otherPath) {
    if (failed_ || fd_ < 0 || otherPath.empty()) return WriteResult::Failed;
    path_ = otherPath;
    fsPath_ = Cp936ToUtf8(otherPath);
    return Commit();
}

WriteResult StagedFile::CopyToOtherFileSystem() {
    StagedFile copy(path_);
    copy.modified_ = modified_;
    unsigned char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return WriteResult::Failed;
        if (n == 0) break;
        if (!copy.Write(buffer, static_cast<std::size_t>(n))) return WriteResult::Failed;
        offset += n;
    }
    return copy.Commit();
}

std::optional<PlainFileFacts> PlainFile(const Text& path) {
    struct stat existing {};
    if (path.empty() || ::lstat(Cp936ToUtf8(path).c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
        return std::nullopt;
    }
    return PlainFileFacts{static_cast<std::uint64_t>(existing.st_size), static_cast<std::int64_t>(existing.st_mtime)};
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

// SPDX-License-Identifier: MIT
#include "platform/system/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/system/StagedNames.h"

namespace ardelon::platform {
namespace {

// Anything at `name` in `folder` but a plain file is not replaced; nothing
// there (any more) is fine. A refusal leaves EEXIST in errno.
bool MayReplace(int folder, const std::string& name) {
    struct stat existing {};
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISREG(existing.st_mode)) return true;
    errno = EEXIST;
    return false;
}

// Links the unnamed file `fd` as `name` in `folder`; fails with EEXIST when
// anything has that name. Without the right to link by descriptor (it takes
// CAP_DAC_READ_SEARCH), through the descriptor's /proc name, which the
// process then uses from the start.
bool Link(int fd, int folder, const std::string& name) {
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno == EEXIST) return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
    byDescriptor.store(false, std::memory_order_relaxed);
    return true;
}

// Gives the unnamed file `fd` the name `name` in `folder`, in place of a
// plain file of that name. A free name is taken by a link, which never
// replaces. A plain file is replaced in one step: the new file is linked
// under a hidden name of this process, then renamed over it, so that the name
// shows the old file or the new one at every moment, also when the process
// ends in between (a later run then removes the hidden name).
bool LinkInPlace(int fd, const FolderHandle& folder, const std::string& name) {
    const int at = folder.Descriptor();
    if (Link(fd, at, name)) return true;
    if (errno != EEXIST || !MayReplace(at, name)) return false;
    std::string hidden;
    const int reserved = CreateStagedName(folder, hidden);
    if (reserved < 0) return false;
    ::close(reserved);
    // The reserved name is this process's alone: it is freed for the link.
    const bool linked = ::unlinkat(at, hidden.c_str(), 0) == 0 && Link(fd, at, hidden);
    const bool renamed = linked && MayReplace(at, name) && ::renameat(at, hidden.c_str(), at, name.c_str()) == 0;
    const int why = errno;
    if (linked && !renamed) ::unlinkat(at, hidden.c_str(), 0);
    ForgetStagedName(folder, hidden);
    errno = why;
    return renamed;
}

// Errors of a file system that has no room left for the bytes.
bool IsNoSpace(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace

StagedFile::StagedFile(const SystemPath& path) : StagedFile(EntryOfPath(path)) {}

StagedFile::StagedFile(const FolderEntry& target) : target_(target), staging_(target.folder) {
    failed_ = true;
    if (target.name.empty() || !staging_.IsOpen()) return;
    const int folder = staging_.Descriptor();
    // Readable too, for the copy that another file system needs.
    fd_ = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // No unnamed files here: a hidden name of our own.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd_ = CreateStagedName(staging_, tempName_);
    failed_ = fd_ < 0;
    noSpace_ = failed_ && IsNoSpace(errno);
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempName_.empty()) {
        ::unlinkat(staging_.Descriptor(), tempName_.c_str(), 0);
        ForgetStagedName(staging_, tempName_);
    }
}

void StagedFile::KeepDigest() {
    if (!digest_) digest_ = std::make_unique<Sha256>();
}

std::string StagedFile::Sha256Hex() { return digest_ ? digest_->Hex() : std::string(); }

bool StagedFile::Write(const unsigned char* data, std::size_t size) {
    while (!failed_ && size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            noSpace_ = IsNoSpace(errno);
            break;
        }
        // The bytes as they go to the disk: the file is never read again for it.
        if (digest_) digest_->Add(data, static_cast<std::size_t>(n));
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return !failed_;
}

bool StagedFile::WriteCopyOf(const SystemPath& source, std::uint64_t bytes) {
    return WriteCopyOf(EntryOfPath(source), bytes);
}

bool StagedFile::WriteCopyOf(const FolderEntry& source, std::uint64_t bytes) {
    if (failed_) return false;
    // Without blocking on a pipe that took the name meanwhile: only a plain
    // file is read.
    const int in = source.folder.IsOpen() ? ::openat(source.folder.Descriptor(), source.name.bytes.c_str(),
                                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                          : -1;
    struct stat opened {};
    const bool plain = in >= 0 && ::fstat(in, &opened) == 0 && S_ISREG(opened.st_mode);
    unsigned char buffer[64 * 1024];
    while (plain && bytes > 0) {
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
    if (failed_ || fd_ < 0) return noSpace_ ? WriteResult::NoSpace : WriteResult::Failed;
    failed_ = true;  // once only
    if (modified_) {
        // Access time now; a time the file system cannot hold leaves the write's.
        const struct timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(*modified_), 0}};
        (void)::futimens(fd_, times);
    }
    // On the open file, so that the name never shows a file without them.
    if (!attributes_.empty()) attributesError_ = SetFileAttributes(fd_, attributes_);
    const int folder = target_.folder.Descriptor();
    const std::string name = target_.name.bytes;
    bool stored = false;
    int why = 0;
    if (target_.folder.IsOpen() && !name.empty()) {
        if (tempName_.empty()) {
            stored = LinkInPlace(fd_, target_.folder, name);
        } else {
            // rename never follows a link at the target; the check keeps a
            // pipe or a link named like the file from being replaced.
            stored = MayReplace(folder, name) &&
                     ::renameat(staging_.Descriptor(), tempName_.c_str(), folder, name.c_str()) == 0;
            if (stored) {
                ForgetStagedName(staging_, tempName_);
                tempName_.clear();
            }
        }
        if (!stored) why = errno;
    }
    if (!stored && why == EXDEV) return CopyToOtherFileSystem();
    // A delayed write error (a full disk on a network file system, say)
    // shows at close; the name goes again while it is still this file's,
    // which only a file system that reports at close needs to know.
    struct stat own {};
    const bool known = stored && staging_.ReportsAtClose() && ::fstat(fd_, &own) == 0;
    const bool closed = ::close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (stored && !closed) {
        struct stat named {};
        if (known && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == own.st_dev &&
            named.st_ino == own.st_ino) {
            ::unlinkat(folder, name.c_str(), 0);
        }
        stored = false;
        if (IsNoSpace(closeError)) return WriteResult::NoSpace;
    }
    return stored ? WriteResult::Stored : WriteResult::Failed;
}

WriteResult StagedFile::CommitAs(const SystemPath& otherPath) {
    if (otherPath.empty()) return WriteResult::Failed;
    return CommitAs(EntryOfPath(otherPath));
}

WriteResult StagedFile::CommitAs(const FolderEntry& other) {
    if (other.name.empty()) return WriteResult::Failed;
    target_ = other;
    return Commit();
}

WriteResult StagedFile::CopyToOtherFileSystem() {
    StagedFile copy(target_);
    copy.modified_ = modified_;
    copy.attributes_ = attributes_;
    unsigned char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return WriteResult::Failed;
        if (n == 0) break;
        // The failed copy stores nothing; its Commit says why.
        if (!copy.Write(buffer, static_cast<std::size_t>(n))) return copy.Commit();
        offset += n;
    }
    const WriteResult result = copy.Commit();
    attributesError_ = copy.attributesError_;
    return result;
}

std::optional<PlainFileFacts> PlainFile(const SystemPath& path) {
    if (path.empty()) return std::nullopt;
    return PlainFile(EntryOfPath(path));
}

std::optional<PlainFileFacts> PlainFile(const FolderEntry& entry) {
    struct stat existing {};
    if (!entry.folder.IsOpen() || entry.name.empty() ||
        ::fstatat(entry.folder.Descriptor(), entry.name.bytes.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(existing.st_mode)) {
        return std::nullopt;
    }
    return PlainFileFacts{static_cast<std::uint64_t>(existing.st_size), static_cast<std::int64_t>(existing.st_mtime)};
}

bool Exists(const FolderEntry& entry) {
    struct stat existing {};
    return entry.folder.IsOpen() && !entry.name.empty() &&
           ::fstatat(entry.folder.Descriptor(), entry.name.bytes.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
}

bool RemovePlainFile(const FolderEntry& entry) {
    if (!PlainFile(entry)) return false;
    return ::unlinkat(entry.folder.Descriptor(), entry.name.bytes.c_str(), 0) == 0;
}

bool RenamePlainFile(const FolderEntry& from, const FolderEntry& to) {
    if (!PlainFile(from) || !to.folder.IsOpen() || to.name.empty()) return false;
    const std::string name = to.name.bytes;
    return MayReplace(to.folder.Descriptor(), name) &&
           ::renameat(from.folder.Descriptor(), from.name.bytes.c_str(), to.folder.Descriptor(), name.c_str()) == 0;
}

bool CreateFolder(const SystemPath& path) {
    if (path.empty()) return false;
    return ::mkdir(path.bytes.c_str(), 0777) == 0;
}

bool CreateFolder(const FolderEntry& entry) { return !entry.name.empty() && !entry.folder.MakeFolder(entry.name); }

SystemPath ProgramFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return SystemPath();
    return SystemPath{exe.parent_path().native()};
}

void MakeProgramFolderCurrent() {
    const SystemPath folder = ProgramFolder();
    if (!folder.empty()) (void)::chdir(folder.bytes.c_str());
}

}  // namespace ardelon::platform

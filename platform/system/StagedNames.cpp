// SPDX-License-Identifier: MIT
#include "platform/system/StagedNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

namespace ardelon::platform {
namespace {

constexpr char kPrefix[] = ".ardelon-";

struct Staged {
    FolderHandle folder;
    std::string name;
};

// Folders cleared of gone processes' files, kept open so that no other
// folder can take the same device and inode number meanwhile; past the bound
// the oldest is let go, and is cleared again should it come back.
constexpr std::size_t kSweptFoldersKept = 64;
struct Swept {
    dev_t device;
    ino_t inode;
    FolderHandle folder;
};

// Everything here is guarded by the one mutex.
struct Registry {
    std::mutex mutex;
    std::vector<Staged> files;
    std::deque<Swept> swept;
    bool closed = false;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: the process end may come from any thread
    return *registry;
}

// The process id in a name of ours, .ardelon-PID-XXXXXXXX; 0 for any other name.
pid_t OwnerOf(const char* name) {
    const std::string_view text(name);
    if (text.rfind(kPrefix, 0) != 0) return 0;
    const char* digits = name + sizeof kPrefix - 1;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (errno != 0 || end == digits || *digits < '0' || *digits > '9' || *end != '-' || pid <= 0) return 0;
    const std::string_view rest(end + 1);
    if (rest.size() != 8 || rest.find_first_not_of("0123456789abcdef") != std::string_view::npos) return 0;
    return static_cast<pid_t>(pid);
}

// Removes the files of ours in `folder` whose process is gone. A process that
// exists but is not ours to signal (EPERM) is running: its files stay.
void SweepGoneOwners(Registry& registry, const FolderHandle& folder) {
    struct stat seen {};
    if (::fstat(folder.Descriptor(), &seen) != 0) return;
    for (const Swept& earlier : registry.swept) {
        if (earlier.device == seen.st_dev && earlier.inode == seen.st_ino) return;
    }
    if (registry.swept.size() == kSweptFoldersKept) registry.swept.pop_front();
    registry.swept.push_back(Swept{seen.st_dev, seen.st_ino, folder});
    const int listing = ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t owner = OwnerOf(entry->d_name);
        if (owner == 0 || owner == self) continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat file {};
        if (::fstatat(folder.Descriptor(), entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode)) {
            ::unlinkat(folder.Descriptor(), entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

}  // namespace

int CreateStagedName(const FolderHandle& folder, std::string& name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.closed) {
        errno = ECANCELED;
        return -1;
    }
    SweepGoneOwners(registry, folder);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char candidate[48];
        std::snprintf(candidate, sizeof candidate, "%s%ld-%08x", kPrefix, static_cast<long>(::getpid()),
                      static_cast<unsigned>(random()));
        // Made exclusively, and with the mode a new file gets (which mkstemp
        // would not give).
        const int fd =
            ::openat(folder.Descriptor(), candidate, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            name = candidate;
            registry.files.push_back(Staged{folder, name});
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void ForgetStagedName(const FolderHandle& folder, const std::string& name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.files, [&](const Staged& staged) {
        return staged.name == name && staged.folder.Descriptor() == folder.Descriptor();
    });
}

void RemoveStagedNames() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.closed = true;
    for (const Staged& staged : registry.files) ::unlinkat(staged.folder.Descriptor(), staged.name.c_str(), 0);
    registry.files.clear();
}

}  // namespace ardelon::platform

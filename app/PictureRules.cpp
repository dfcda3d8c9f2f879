// SPDX-License-Identifier: MIT
#include "app/PictureRules.h"

#include <optional>

#include "platform/system/FileStore.h"

namespace ardelon {
namespace {

// `path` as an entry of the longest pinned folder it lies in.
std::optional<platform::FolderEntry> PinnedEntry(const std::vector<platform::FolderHandle>& pinned, const Text& path) {
    const platform::FolderHandle* best = nullptr;
    for (const platform::FolderHandle& folder : pinned) {
        const Text& prefix = folder.Path();
        // The + 1 demands a name after the separator, and the separator test keeps out siblings:
        // with D:\pics pinned, D:\pics\1.jpg is inside, while D:\pics2\1.jpg and D:\pics itself
        // are not.
        const bool inside = path.size() > prefix.size() + 1 && path.compare(0, prefix.size(), prefix) == 0 &&
                            path[prefix.size()] == platform::kPathSeparator;
        // With nested pinned folders the deepest wins; of two equal paths the first stays.
        if (inside && (!best || prefix.size() > best->Path().size())) best = &folder;
    }
    if (!best) return std::nullopt;
    // The rest may still hold separators: D:\pics\a\1.jpg under D:\pics gives a\1.jpg.
    return platform::FolderEntry{*best, path.substr(best->Path().size() + 1)};
}

}  // namespace

platform::FolderEntry PictureRules::EntryFor(const Text& path) const {
    std::optional<platform::FolderEntry> entry = PinnedEntry(pinned, path);
    // Outside the pinned folders, the path itself decides the entry.
    return entry ? std::move(*entry) : platform::EntryOfPath(path);
}

bool PictureRules::MakeFolder(const Text& path) const {
    const std::optional<platform::FolderEntry> entry = PinnedEntry(pinned, path);
    return entry ? platform::CreateFolder(*entry) : platform::CreateFolder(path);
}

}  // namespace ardelon

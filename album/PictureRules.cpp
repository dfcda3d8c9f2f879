// SPDX-License-Identifier: MIT
#include "album/PictureRules.h"

#include <optional>
#include <string>

namespace ardelon {
namespace {

// `path` as an entry of the longest pinned folder it lies in.
std::optional<platform::FolderEntry> PinnedEntry(const std::vector<platform::FolderHandle>& pinned,
                                                 const platform::SystemPath& entry) {
    const std::string& path = entry.bytes;
    const platform::FolderHandle* best = nullptr;
    for (const platform::FolderHandle& folder : pinned) {
        const std::string& prefix = folder.Path().bytes;
        // At least one byte must follow the separator, so the folder's own path is not inside it.
        // Testing the separator keeps "/a/bc" out of a folder "/a/b", though the bytes before it
        // match.
        const bool inside = path.size() > prefix.size() + 1 && path.compare(0, prefix.size(), prefix) == 0 &&
                            path[prefix.size()] == platform::kPathSeparator;
        if (inside && (!best || prefix.size() > best->Path().bytes.size())) best = &folder;
    }
    if (!best) return std::nullopt;
    // With "/a" and "/a/b" both pinned, "/a/b/c.jpg" becomes "c.jpg" in "/a/b": the separator is
    // cut off too, leaving a name relative to the open folder.
    return platform::FolderEntry{*best, platform::SystemPath{path.substr(best->Path().bytes.size() + 1)}};
}

}  // namespace

platform::FolderEntry PictureRules::EntryFor(const platform::SystemPath& path) const {
    std::optional<platform::FolderEntry> entry = PinnedEntry(pinned, path);
    return entry ? std::move(*entry) : platform::EntryOfPath(path);
}

}  // namespace ardelon

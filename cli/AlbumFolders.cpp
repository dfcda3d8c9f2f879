// SPDX-License-Identifier: MIT
#include "cli/AlbumFolders.h"

#include <optional>
#include <string_view>

#include "album/FileNames.h"
#include "platform/http/Url.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// Turns an album's link or page title into a base folder name, then numbers that base until
// neither this run nor the disk check holds it.
constexpr int kMaxEnding = 9999;

std::string LastPathPart(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole text is kept.
    return std::string(path.substr(path.rfind('/') + 1));
}

}  // namespace

std::string AlbumFolderBase(std::string_view link) {
    const std::optional<platform::Url> parts = platform::Url::Parse(link);
    if (!parts) return "album";
    std::string raw = parts->Host();
    // Decoding follows the split, so an escaped slash (%2F) cannot shift where the last part
    // begins.
    for (const std::string& part : {PercentDecoded(LastPathPart(parts->Path())), PercentDecoded(parts->Query())}) {
        if (part.empty()) continue;
        if (!raw.empty()) raw += '_';
        raw += part;
    }
    const std::string name = SafeFileName(raw, kMaxAlbumFolderBytes);
    return name.empty() ? "album" : name;
}

std::string AlbumTitleBase(std::string_view title) {
    return title.empty() ? std::string() : SafeFileName(title, kMaxAlbumFolderBytes);
}

std::string AlbumFolders::Next(const std::string& base) {
    for (int ending = 1; ending <= kMaxEnding; ++ending) {
        const std::string name = ending == 1 ? base : base + "-" + std::to_string(ending);
        if (used_.count(name) != 0 || exists_(name)) continue;
        // Recorded before the caller makes the folder, so asking again with the same base moves
        // on: after "a" comes "a-2".
        used_.insert(name);
        return name;
    }
    return std::string();
}

}  // namespace ardelon

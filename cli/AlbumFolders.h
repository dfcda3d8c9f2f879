// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "common/Types.h"

namespace ardelon {

// The longest folder name AlbumFolderBase gives, in UTF-8 bytes: readable in
// a listing, and far below the 255 bytes a file name may take, with room left
// for a "-N" ending.
constexpr std::size_t kMaxAlbumFolderBytes = 80;

// A folder name (UTF-8) by which a user knows the album at `link`: its host
// and the last part of its path, and its query when it has one, joined by
// "_", e.g. "www.example.com_album_42" for https://www.example.com/album/42/.
// Percent escapes are decoded where they form UTF-8, in any script. The name
// is safe as one file name (SafeFileName), at most kMaxAlbumFolderBytes bytes.
// A link without any of these parts gives "album". No user name or password
// of the link gets into the name.
std::string AlbumFolderBase(std::string_view link);

// A folder name (UTF-8) after the title of an album page (as
// platform::PageTitle reads it), made safe as AlbumFolderBase's; the empty
// text when the title is empty or nothing usable is left of it.
std::string AlbumTitleBase(std::string_view title);

// The folder names of the albums of one run, each new: the base name of the
// album (its link's or its title's), or that name with "-2", "-3", ... when an
// earlier album of the run took it or `exists` says the folder already holds
// such an entry.
class AlbumFolders {
public:
    explicit AlbumFolders(std::function<bool(const std::string& name)> exists) : exists_(std::move(exists)) {}

    // The name for the next album's folder from its base name (of
    // AlbumFolderBase or AlbumTitleBase); the empty text only when every
    // ending up to -9999 is taken.
    std::string Next(const std::string& base);

private:
    std::function<bool(const std::string&)> exists_;
    std::set<std::string> used_;
};

}  // namespace ardelon

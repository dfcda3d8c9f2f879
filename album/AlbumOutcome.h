// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "album/PageVerdict.h"

namespace ardelon {

// How an album run ended.
enum class AlbumEnd {
    Done,         // the pictures were downloaded (or their addresses handed on)
    Stopped,      // stopped while the page came: nothing of the album was begun
    LogRefused,   // the front end could take no more of it
    PageMissing,  // the album page did not come
    NoFolder,     // the folder for the pictures could not be made
};

// What an album run gives back.
struct AlbumOutcome {
    AlbumEnd end = AlbumEnd::Done;
    PageFetched page = PageFetched::Whole;  // the first page's verdict
    // A page came incomplete, a later page did not come, or the pictures of
    // a page could not all be found.
    bool incomplete = false;
    int pictures = 0;             // found on the pages
    int stored = 0;               // stored whole (or found whole)
    int failed = 0;               // not stored whole
    int skipped = 0;              // outside the sizes kept: neither stored nor failed
    std::uint64_t bytes = 0;      // that came of the pictures fetched
    bool infoNotWritten = false;  // the info file asked for could not be written
};

}  // namespace ardelon

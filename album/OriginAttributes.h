// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>

#include "album/DownloadEvents.h"
#include "common/Types.h"
#include "platform/system/ExtendedAttributes.h"

namespace ardelon {

// Where a picture's file came from, as extended attributes (--xattr), named
// and written as wget and browsers write them: user.xdg.origin.url, the
// picture's address, and user.xdg.referrer.url, the album's link (UTF-8),
// each without user name, password and fragment. An address that is no http
// or https address gives no attribute.
platform::FileAttributes OriginAttributes(const WireAddress& address, std::string_view link);

// What is told of the pictures whose attributes were not set: once in a run
// that their file system keeps none (the pictures are stored all the same),
// and otherwise each picture whose value it could not keep. From any thread.
class AttributeNotice {
public:
    // The line to tell for `outcome` (without the program's name); "" for none.
    std::string LineFor(const PictureOutcome& outcome);

private:
    std::atomic<bool> toldRefusal_{false};
};

}  // namespace ardelon

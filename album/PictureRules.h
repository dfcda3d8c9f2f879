// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "album/SizeBounds.h"
#include "common/Types.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/PictureReader.h"
#include "platform/system/ExtendedAttributes.h"
#include "platform/system/FolderHandle.h"

namespace ardelon {

// Added to a picture's file name for the bytes an interrupted run kept.
inline constexpr char kPartSuffix[] = ".part";

// How a download job fetches each picture beyond one plain GET. The window
// uses none of it (the defaults); ardelon-get sets them from its options.
struct PictureRules {
    // New attempts at most for a picture whose transfer broke off, that got
    // no response, or that was answered 5xx or 429 (--retries).
    int retries = 0;
    // A file of an earlier run at the picture's path is kept when the server
    // says it is whole, completed with a range request when it is cut
    // (--continue).
    bool resume = false;
    // Each file takes the server's Last-Modified as its time of last change,
    // so that a later --continue can ask whether the picture is still the same.
    bool serverTimes = false;
    // A picture whose path already holds a file (of any kind) is not
    // fetched, and counts as whole (--no-clobber).
    bool keepExisting = false;
    // An answer of 400 or more stores no file (--fail); by default its body
    // is stored as it came.
    bool failOnErrorStatus = false;
    // A picture of which nothing came, not even an answer (connection
    // refused, host unknown), leaves no file (the terminal program); by
    // default it is stored empty.
    bool noFileWithoutAnswer = false;
    // A picture whose size is outside these bounds is skipped: no file, and
    // neither stored nor failed (--min-size, --max-size). A file already
    // there that is kept as it is, is not judged.
    SizeBounds sizes;
    // Asked once the job is stopped: true, and each picture in flight keeps
    // the bytes of it that came as a file named like its own with ".part"
    // added (the terminal program's interrupt). Set, and with `resume` such a
    // file is completed first.
    std::function<bool()> keepPartsOnStop;
    // Told of each picture request line and answer status line (-v).
    platform::ExchangeObserver exchange;
    // The Cookie header value for a picture address; empty: none.
    std::function<Utf8Text(const WireAddress& address)> cookies;
    // Folders opened before the run began, each standing for its Path()
    // (ardelon-get's folders). What goes into one of them is made
    // relative to the open folder, so a folder replaced meanwhile by a link
    // to another sends nothing there. The window pins none: its pictures go
    // wherever the folder box's text leads at each picture.
    std::vector<platform::FolderHandle> pinned;
    // How the requests go out: their identity, proxy, time-outs and pace
    // (ardelon-get's request options); the defaults are the window's.
    platform::ReaderSettings reader;
    // Each picture's file keeps the SHA-256 digest of its bytes, told with
    // its outcome (--write-info).
    bool digests = false;
    // The extended attributes each picture's file gets as it is named, from
    // the picture's address (--xattr); unset: none.
    std::function<platform::FileAttributes(const WireAddress& address)> attributes;

    // The file or folder at `path`: in the pinned folder whose path `path`
    // begins with (the longest), else in the folder the path leads to now.
    platform::FolderEntry EntryFor(const platform::SystemPath& path) const;
};

}  // namespace ardelon

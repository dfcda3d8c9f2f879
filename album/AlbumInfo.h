// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "album/DownloadEvents.h"
#include "platform/json/AlbumInfoJson.h"
#include "platform/system/FolderHandle.h"

namespace ardelon {

// The name of an album's info file in its folder. No picture takes it: a
// picture's name ends in a picture extension (.jpg, .png, ...) or, while it
// is incomplete, in ".part", and the names staged files are written under
// begin with ".".
inline constexpr char kAlbumInfoName[] = "ardelon-info.json";

// A larger info file is not read (it is replaced): at a few hundred bytes
// a picture, that is far more pictures than an album has.
inline constexpr std::size_t kAlbumInfoBytesCap = 64u << 20;

// Where each picture of an album came from, written beside the pictures as
// one JSON file (--write-info): the album's link, page address, title and
// when it was fetched, and for each picture its place, address, file (or why
// there is none), bytes, SHA-256, Content-Type, Last-Modified and status.
class AlbumInfo {
public:
    // `album` holds the album's link, page, title and time; its pictures are
    // those noted.
    AlbumInfo(platform::FolderHandle folder, platform::AlbumInfoRecord album);

    // Takes the pictures of the info file already in the folder (of an
    // earlier run that -c or -nc goes on from): each stays as it was unless
    // this run writes a file of its picture. "" when there was none or it was
    // taken; else why it is not trusted (it is then replaced whole).
    std::string KeepEarlier();
    // Notes what became of a picture; from any thread.
    void Note(const PictureOutcome& outcome);
    // Writes the file whole or not at all: staged in the folder, then
    // renamed over the earlier one. "" when it was written, else why not.
    std::string Write();
    // The file's path, for messages.
    platform::SystemPath Path() const;

private:
    // The info file's entry in the folder.
    platform::FolderEntry InfoEntry() const { return {folder_, platform::SystemPath{kAlbumInfoName}}; }
    // The file the picture of `outcome` has in the folder after this run.
    platform::PictureInfo Entry(const PictureOutcome& outcome) const;

    const platform::FolderHandle folder_;
    std::mutex mutex_;
    platform::AlbumInfoRecord album_;
    std::map<int, platform::PictureInfo> earlier_;  // of an earlier run, by place
    std::map<int, platform::PictureInfo> now_;      // of this run, by place
};

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#include "album/AlbumInfo.h"

#include <optional>
#include <system_error>
#include <utility>

#include "platform/system/FileStore.h"
#include "platform/system/RegularFile.h"

namespace ardelon {
namespace {

// Why a picture has no file, as the outcome says.
std::string WhyNoFile(const PictureOutcome& outcome) {
    const platform::PictureFetch& fetch = *outcome.fetch;
    // The storing result is tested ahead of the status, so a picture that came with status 200 but
    // met a full disk is told as "no space left on the device", not as "HTTP status 200".
    if (outcome.written == platform::WriteResult::NoSpace) return "no space left on the device";
    if (outcome.written == platform::WriteResult::Failed) return "could not be written";
    if (!outcome.earlierKept.empty()) return outcome.earlierKept;
    if (!outcome.skipped.empty()) return "skipped: " + outcome.skipped;
    // Status 0 stands for a request that got no answer; the error text goes in brackets when there
    // is one.
    if (fetch.status == 0) return fetch.error.empty() ? "no answer" : "no answer (" + fetch.error + ")";
    return "HTTP status " + std::to_string(fetch.status);
}

}  // namespace

AlbumInfo::AlbumInfo(platform::FolderHandle folder, platform::AlbumInfoRecord album)
    : folder_(std::move(folder)), album_(std::move(album)) {}

platform::SystemPath AlbumInfo::Path() const {
    return platform::Joined(folder_.Path(), platform::SystemPath{kAlbumInfoName});
}

// Has to run before the first Note, as RunAlbum does it ahead of the download: Note looks into
// earlier_ to decide whether an older entry stays.
std::string AlbumInfo::KeepEarlier() {
    std::string text;
    int error = 0;
    switch (platform::ReadRegularFile(InfoEntry(), kAlbumInfoBytesCap, text, error)) {
        case platform::RegularFileRead::Missing:
            return std::string();
        case platform::RegularFileRead::Read:
            break;
        case platform::RegularFileRead::TooLarge:
            // The shift turns bytes into MiB: 64u << 20 is 67108864 bytes, and >> 20 gives back
            // 64.
            return "larger than " + std::to_string(kAlbumInfoBytesCap >> 20) + " MiB";
        case platform::RegularFileRead::Failed:
            return std::generic_category().message(error);
        default:
            return "no plain file";
    }
    std::string why;
    std::optional<platform::AlbumInfoRecord> record = platform::ParseAlbumInfo(text, why);
    // Nothing has gone into earlier_ yet, so a file that does not parse leaves no half-taken
    // entries behind for Write.
    if (!record) return why;
    std::lock_guard lock(mutex_);
    // Should two entries name the same place, the later one wins.
    for (platform::PictureInfo& picture : record->pictures) earlier_[picture.place] = std::move(picture);
    return std::string();
}

platform::PictureInfo AlbumInfo::Entry(const PictureOutcome& outcome) const {
    const platform::PictureFetch& fetch = *outcome.fetch;
    platform::PictureInfo picture;
    picture.place = outcome.index;
    picture.address = outcome.address.bytes;
    // The file named now, or one an earlier run left that stays.
    const platform::SystemPath name = platform::LastNameOf(outcome.path);
    // The folder is asked, not the outcome: the entry names a file if a plain one is there now,
    // with its size on disk, even when this run fetched nothing for it.
    if (const auto file = platform::PlainFile(platform::FolderEntry{folder_, name})) {
        picture.file = name.bytes;
        picture.bytes = file->size;
    }
    if (!picture.file) {
        picture.whyNoFile = WhyNoFile(outcome);
        picture.bytes = fetch.bytes;  // what came
    }
    picture.sha256 = outcome.sha256;
    picture.contentType = fetch.contentType;
    picture.lastModified = fetch.lastModified;
    picture.status = fetch.status;
    // A picture found whole from before counts as complete although its fetch did not complete in
    // this run.
    picture.complete = fetch.complete || outcome.alreadyWhole;
    return picture;
}

void AlbumInfo::Note(const PictureOutcome& outcome) {
    // Built before the lock is taken, since Entry looks into the folder and other threads need not
    // wait for that.
    platform::PictureInfo picture = Entry(outcome);
    std::lock_guard lock(mutex_);
    // A picture this run wrote no file of keeps what an earlier run said of its file.
    if (!outcome.named && earlier_.count(outcome.index) != 0) return;
    // The place moves from one map to the other; noting the same picture again replaces its entry.
    earlier_.erase(outcome.index);
    now_[outcome.index] = std::move(picture);
}

std::string AlbumInfo::Write() {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        platform::AlbumInfoRecord record = album_;
        // Works on copies, so the members stay as they are and a second call does not list
        // pictures twice. The map sorts by place: earlier 1 and 3 with 2 and 4 of this run are
        // written as 1, 2, 3, 4.
        std::map<int, platform::PictureInfo> all = earlier_;
        for (const auto& [place, picture] : now_) all[place] = picture;
        for (auto& [place, picture] : all) record.pictures.push_back(std::move(picture));
        text = platform::AlbumInfoJson(record);
    }
    // The lock is released by now: the text is complete, and writing to disk holds up no Note.
    platform::StagedFile file(InfoEntry());
    file.Write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    switch (file.Commit()) {
        case platform::WriteResult::Stored:
            return std::string();
        case platform::WriteResult::NoSpace:
            return "no space left on the device";
        default:
            // Looked at after the commit failed, just to word the reason: the name is taken, but
            // not by a plain file.
            return platform::Exists(InfoEntry()) && !platform::PlainFile(InfoEntry())
                       ? "something that is no plain file has its name"
                       : "it could not be written";
    }
}

}  // namespace ardelon

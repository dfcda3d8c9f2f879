// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelon::platform {

// One picture of an album's info file. Texts are UTF-8 as they came (a
// server's header values may be any bytes); an empty text is "none".
struct PictureInfo {
    int place = 0;                       // i of the album's i-th picture, from 1
    std::string address;                 // as the page writes it
    std::optional<std::string> file;     // its file's name in the album's folder; nothing: no file
    std::string whyNoFile;               // without a file: why
    std::optional<std::uint64_t> bytes;  // what the file holds (or the body brought); nothing: unknown
    std::string sha256;                  // of the file's bytes, 64 hexadecimal digits
    std::string contentType;             // the answer's Content-Type
    std::string lastModified;            // the answer's Last-Modified
    long status = 0;                     // the answer's HTTP status; 0: no answer
    bool complete = false;               // the transfer ended normally

    bool operator==(const PictureInfo&) const = default;
};

// What an album's info file holds.
struct AlbumInfoRecord {
    std::string link;                   // the album's link as given
    std::string page;                   // the address of the page's final answer
    std::string title;                  // the page's title
    std::string fetched;                // when it was fetched, RFC 3339 in UTC
    std::vector<PictureInfo> pictures;  // by place

    bool operator==(const AlbumInfoRecord&) const = default;
};

// The record as a JSON document (UTF-8, ending in a line feed), escaped by
// nlohmann-json: quotes, backslashes and control characters as JSON escapes,
// and every ill-formed UTF-8 sequence of a text as U+FFFD (the library's
// "replace" handler), so whatever a server sent, the document parses.
std::string AlbumInfoJson(const AlbumInfoRecord& record);

// The record of such a document; nothing, with `why`, for a text that is no
// JSON, nests deeper than the record does, or lacks or mistypes a field
// (other fields are passed over).
std::optional<AlbumInfoRecord> ParseAlbumInfo(std::string_view text, std::string& why);

}  // namespace ardelon::platform

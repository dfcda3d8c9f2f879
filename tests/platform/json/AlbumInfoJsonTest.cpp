// SPDX-License-Identifier: MIT
// The info file's JSON: every record parses back as it was written, texts
// that are no UTF-8 come back with U+FFFD where Python's
// decode('utf-8', 'replace') puts it, and a document that is not an info
// file is refused with a reason instead of being half read.
#include "platform/json/AlbumInfoJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

AlbumInfoRecord RecordWithTitle(const std::string& title) {
    AlbumInfoRecord record{"http://a.example/album", "http://a.example/album/", title, "2000-02-29T00:00:00Z", {}};
    PictureInfo stored;
    stored.place = 1;
    stored.address = "http://a.example/1.jpg";
    stored.file = "1.jpg";
    stored.bytes = 18;
    stored.sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    stored.contentType = "image/jpeg";
    stored.status = 200;
    stored.complete = true;
    PictureInfo missing;
    missing.place = 3;
    missing.address = title;
    missing.whyNoFile = "no answer";
    missing.bytes = 0;
    record.pictures = {stored, missing};
    return record;
}

// Texts a page or a server may send, and what reading the file gives back
// (the ill-formed sequences as Python's decode('utf-8', 'replace') gives them).
TEST(AlbumInfoJson, TextsComeBackAsWrittenOrWithReplacementCharacters) {
    struct Case {
        std::string written;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"\"}, \"pictures\": [] \\", "\"}, \"pictures\": [] \\"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"\x01\x1f\x7f\n\t", "\x01\x1f\x7f\n\t"},
        {"\xe5\x9b\xbe \xf0\x9f\x98\x80", "\xe5\x9b\xbe \xf0\x9f\x98\x80"},
        {"caf\xc3", "caf\xef\xbf\xbd"},
        {"\xe4\xb8x", "\xef\xbf\xbdx"},
        {"\xff end", "\xef\xbf\xbd end"},
    };
    for (const Case& c : cases) {
        const std::string text = AlbumInfoJson(RecordWithTitle(c.written));
        std::string why;
        const std::optional<AlbumInfoRecord> read = ParseAlbumInfo(text, why);
        ASSERT_TRUE(read) << why << "\n" << text;
        EXPECT_EQ(*read, RecordWithTitle(c.read)) << text;
    }
}

TEST(AlbumInfoJson, WhatIsNoInfoFileIsRefused) {
    const std::vector<std::string> documents = {
        "",
        "{",
        "[]",
        "null",
        "{\"pictures\": []}",
        "{\"link\": 1, \"pictures\": []}",
        "{\"link\": \"l\"}",
        "{\"link\": \"l\", \"pictures\": {}}",
        "{\"link\": \"l\", \"pictures\": [1]}",
        "{\"link\": \"l\", \"pictures\": [{\"address\": \"a\"}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": 0, \"address\": \"a\"}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": -1, \"address\": \"a\"}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": 3000000000, \"address\": \"a\"}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": 1}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": 1, \"address\": \"a\", \"bytes\": -4}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": 1, \"address\": \"a\", \"status\": \"200\"}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": 1, \"address\": \"a\", \"complete\": 1}]}",
        "{\"link\": \"l\", \"pictures\": [{\"place\": 1, \"address\": \"a\", \"sha256\": [\"x\"]}]}",
        std::string(100000, '[') + std::string(100000, ']'),
        "{\"link\": \"l\", \"pictures\": []} trailing",
    };
    for (const std::string& document : documents) {
        std::string why;
        EXPECT_FALSE(ParseAlbumInfo(document, why)) << document.substr(0, 80);
        EXPECT_FALSE(why.empty()) << document.substr(0, 80);
    }
}

}  // namespace
}  // namespace ardelon::platform

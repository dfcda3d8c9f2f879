// SPDX-License-Identifier: MIT
// The info file's JSON over hostile texts: a title, a link, an address and a
// header value of any bytes (a 0x01 byte in the input stands for a zero
// byte), then the rest read as an earlier info file. Whatever they hold, the
// document parses back with nlohmann::json::parse and with ParseAlbumInfo,
// giving texts that are the ones written where they were UTF-8, and valid
// UTF-8 otherwise; a parse of the rest never crashes and gives a record or a
// reason.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/AlbumInfoJson.h"
#include "tests/fuzz/FuzzInput.h"

namespace ardelon {
namespace {

std::string WithZeros(std::string text) {
    for (char& c : text) {
        if (c == '\x01') c = '\0';
    }
    return text;
}

// Whether `text` is well-formed UTF-8, by the library's own strict dump.
bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void CheckText(const std::string& written, const std::string& read) {
    FUZZ_REQUIRE(IsUtf8(read));
    if (IsUtf8(written)) FUZZ_REQUIRE(read == written);
}

}  // namespace
}  // namespace ardelon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ardelon;
    fuzz::FuzzInput in(data, size);
    platform::AlbumInfoRecord record;
    record.title = WithZeros(in.Field());
    record.link = WithZeros(in.Field());
    platform::PictureInfo picture;
    picture.place = 1 + in.Byte();
    picture.address = WithZeros(in.Field());
    picture.contentType = WithZeros(in.Field());
    if (in.Byte() & 1) picture.file = picture.address;
    record.pictures.push_back(picture);

    const std::string text = platform::AlbumInfoJson(record);
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    FUZZ_REQUIRE(!parsed.is_discarded());
    std::string why;
    const std::optional<platform::AlbumInfoRecord> read = platform::ParseAlbumInfo(text, why);
    FUZZ_REQUIRE(read.has_value());
    CheckText(record.title, read->title);
    CheckText(record.link, read->link);
    FUZZ_REQUIRE(read->pictures.size() == 1);
    CheckText(picture.address, read->pictures[0].address);
    CheckText(picture.contentType, read->pictures[0].contentType);
    FUZZ_REQUIRE(read->pictures[0].place == picture.place);

    const std::optional<platform::AlbumInfoRecord> earlier = platform::ParseAlbumInfo(in.Rest(), why);
    FUZZ_REQUIRE(earlier.has_value() || !why.empty());
    return 0;
}

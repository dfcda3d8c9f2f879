// SPDX-License-Identifier: MIT
#include "platform/json/AlbumInfoJson.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <utility>

namespace ardelon::platform {
namespace {

using Json = nlohmann::ordered_json;

// The record nests three deep (the document, its pictures, each picture).
constexpr int kDeepestNesting = 3;

// Builds the document as nlohmann-json's own parser does, but ends the parse
// at the first array or object deeper than the record's: a file of a million
// "[" would otherwise cost memory for each.
class ShallowDom {
public:
    // The false turns exceptions off in the wrapped builder, so malformed text makes the parse
    // return false instead of throwing. `into` is filled in place and must outlive this object.
    explicit ShallowDom(Json& into) : dom_(into, false) {}
    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) { return dom_.number_float(value, text); }
    bool string(Json::string_t& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    // Deeper comes first, so a refused object never reaches the builder.
    bool start_object(std::size_t size) { return Deeper() && dom_.start_object(size); }
    bool key(Json::string_t& value) { return dom_.key(value); }
    bool end_object() {
        // Balances the count taken at the start, so that siblings do not add up: after each
        // picture the depth is back at 2.
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t size) { return Deeper() && dom_.start_array(size); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
        // Kept for Why(), as the builder itself only answers false here.
        why_ = error.what();
        return dom_.parse_error(position, token, error);
    }
    const std::string& Why() const { return why_; }

private:
    bool Deeper() {
        // The document is 1, its list 2, a picture 3; an array inside a picture would be 4 and
        // ends the parse. The parser does not call parse_error for a handler's refusal, so the
        // reason is set here.
        if (++depth_ <= kDeepestNesting) return true;
        why_ = "nested deeper than an info file";
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int depth_ = 0;
    std::string why_;
};

// ReadText turns the null back into an empty text, so the field survives a round trip.
Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

Json PictureJson(const PictureInfo& picture) {
    // The ordered JSON type keeps insertion order, so the order of these statements is the order
    // of the fields in the text.
    Json entry = {{"place", picture.place}, {"address", picture.address}};
    entry["file"] = picture.file ? Json(*picture.file) : Json(nullptr);
    if (!picture.file) entry["why_no_file"] = picture.whyNoFile;
    // Null means the count is not known, which stays distinct from a count of 0.
    entry["bytes"] = picture.bytes ? Json(*picture.bytes) : Json(nullptr);
    entry["sha256"] = TextOrNull(picture.sha256);
    entry["content_type"] = TextOrNull(picture.contentType);
    entry["last_modified"] = TextOrNull(picture.lastModified);
    entry["status"] = picture.status;
    entry["complete"] = picture.complete;
    return entry;
}

// Reads a text field of `object` into `into`: null or missing is the empty
// text, unless `required`.
bool ReadText(const Json& object, const char* key, bool required, std::string& into, std::string& why) {
    // On null or missing, `into` keeps what it held; `why` is written only when the result is
    // false.
    const auto field = object.find(key);
    if (field == object.end() || field->is_null()) {
        if (required) why = std::string("no \"") + key + "\"";
        return !required;
    }
    if (!field->is_string()) {
        why = std::string("\"") + key + "\" is no text";
        return false;
    }
    into = field->get<std::string>();
    return true;
}

// Stops at the first field that does not fit and names it in `why`. The picture may be half filled
// by then, so a caller must drop it on false.
bool ReadPicture(const Json& entry, PictureInfo& picture, std::string& why) {
    if (!entry.is_object()) {
        why = "a picture that is no object";
        return false;
    }
    const auto place = entry.find("place");
    // The type is checked before the value is taken: -1 parses as a signed number and 1.0 as a
    // float, so both are refused, as is 0. The upper bound keeps the cast to int below from
    // changing the value.
    if (place == entry.end() || !place->is_number_unsigned() || place->get<std::uint64_t>() < 1 ||
        place->get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) {
        why = "a picture without a place";
        return false;
    }
    picture.place = static_cast<int>(place->get<std::uint64_t>());
    // Read into a local text because picture.file is optional: null, missing and "" all leave it
    // unset.
    std::string file;
    if (!ReadText(entry, "address", true, picture.address, why) || !ReadText(entry, "file", false, file, why) ||
        !ReadText(entry, "why_no_file", false, picture.whyNoFile, why) ||
        !ReadText(entry, "sha256", false, picture.sha256, why) ||
        !ReadText(entry, "content_type", false, picture.contentType, why) ||
        !ReadText(entry, "last_modified", false, picture.lastModified, why)) {
        return false;
    }
    if (!file.empty()) picture.file = std::move(file);
    const auto bytes = entry.find("bytes");
    if (bytes != entry.end() && !bytes->is_null()) {
        if (!bytes->is_number_unsigned()) {
            why = "\"bytes\" is no count";
            return false;
        }
        picture.bytes = bytes->get<std::uint64_t>();
    }
    const auto status = entry.find("status");
    if (status != entry.end()) {
        // A missing status keeps the record's default, but unlike "bytes" an explicit null is
        // refused, being no unsigned number. 0 passes.
        if (!status->is_number_unsigned() || status->get<std::uint64_t>() > 999) {
            why = "\"status\" is no HTTP status";
            return false;
        }
        picture.status = static_cast<long>(status->get<std::uint64_t>());
    }
    const auto complete = entry.find("complete");
    if (complete != entry.end()) {
        if (!complete->is_boolean()) {
            why = "\"complete\" is no truth value";
            return false;
        }
        picture.complete = complete->get<bool>();
    }
    return true;
}

}  // namespace

std::string AlbumInfoJson(const AlbumInfoRecord& record) {
    Json document = {{"link", record.link}};
    document["page"] = TextOrNull(record.page);
    document["title"] = TextOrNull(record.title);
    document["fetched"] = record.fetched;
    Json pictures = Json::array();
    for (const PictureInfo& picture : record.pictures) pictures.push_back(PictureJson(picture));
    document["pictures"] = std::move(pictures);
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Parses the text into a JSON tree first, then copies the fields out with type checks. A failure
// at either stage gives no record and leaves the reason in `why`; fields with unknown names are
// ignored.
std::optional<AlbumInfoRecord> ParseAlbumInfo(std::string_view text, std::string& why) {
    Json document;
    ShallowDom dom(document);
    // The parser is strict by default, so anything but blanks after the document's end also fails.
    if (!Json::sax_parse(text, &dom)) {
        why = dom.Why().empty() ? "no JSON" : dom.Why();
        return std::nullopt;
    }
    if (!document.is_object()) {
        why = "no JSON object";
        return std::nullopt;
    }
    AlbumInfoRecord record;
    if (!ReadText(document, "link", true, record.link, why) || !ReadText(document, "page", false, record.page, why) ||
        !ReadText(document, "title", false, record.title, why) ||
        !ReadText(document, "fetched", false, record.fetched, why)) {
        return std::nullopt;
    }
    const auto pictures = document.find("pictures");
    // The list must be there even when it has nothing in it: "pictures": [] gives a record without
    // pictures, while null or a missing field is refused.
    if (pictures == document.end() || !pictures->is_array()) {
        why = "no \"pictures\" list";
        return std::nullopt;
    }
    for (const Json& entry : *pictures) {
        PictureInfo picture;
        // One bad entry refuses the whole record, so a caller never gets a shortened list.
        if (!ReadPicture(entry, picture, why)) return std::nullopt;
        record.pictures.push_back(std::move(picture));
    }
    return record;
}

}  // namespace ardelon::platform

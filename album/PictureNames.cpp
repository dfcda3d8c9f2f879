// SPDX-License-Identifier: MIT
#include "album/PictureNames.h"

#include <optional>

#include "album/FileNames.h"
#include "common/AsciiCase.h"
#include "common/TextOps.h"
#include "platform/http/Url.h"

namespace ardelon {
namespace {

// Room for "-9999" and the longest extension within the 255 bytes a file
// name may take.
constexpr std::size_t kMaxStemBytes = 200;

// substr stops at the end of the text, so a text shorter than `start` merely compares unequal.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The media type of a Content-Type value, lower case, without parameters.
std::string MediaType(std::string_view contentType) {
    // " image/JPEG; q=1" ends up as "image/jpeg". Without a ";", find returns npos and the whole
    // value is kept.
    contentType = contentType.substr(0, contentType.find(';'));
    const size_t first = contentType.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string();
    contentType = contentType.substr(first, contentType.find_last_not_of(" \t") + 1 - first);
    return AsciiLowerCase(contentType);
}

// The extension the signature at the start of a body shows; empty when none.
std::string_view SniffedExtension(std::string_view bytes) {
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return ".jpg";
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return ".png";
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ".gif";
    // RIFF is a container for other formats too, so the form name at byte 8, behind the four-byte
    // size, has to match as well. The length test comes first because substr throws when its start
    // lies past the end.
    if (bytes.size() >= 12 && StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") return ".webp";
    // An ISO media file whose type box names the AVIF brand of a still
    // picture or of a sequence.
    if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp" &&
        (bytes.substr(8, 4) == "avif" || bytes.substr(8, 4) == "avis")) {
        return ".avif";
    }
    return {};
}

// The last segment of an address's path, without query or fragment.
std::string LastSegment(std::string_view address) {
    std::string path;
    if (const std::optional<platform::Url> url = platform::Url::Parse(address)) {
        path = url->Path();
    } else {
        // A relative address: what comes before its query or fragment.
        path = std::string(address.substr(0, address.find_first_of("?#")));
    }
    // Without a slash, rfind gives npos, and adding 1 wraps it to 0: the whole path is the
    // segment. A path that ends in a slash gives an empty one.
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

// The declared type decides when it is one of the table's; the first bytes are consulted only
// otherwise. A PNG body sent as "application/octet-stream" thus gets ".png", and an answer that
// neither way recognizes gets the first of kPictureExtensions.
std::string_view ExtensionOfAnswer(std::string_view contentType, std::string_view firstBytes) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"image/jpeg", ".jpg"},  {"image/png", ".png"},   {"image/gif", ".gif"},
        {"image/webp", ".webp"}, {"image/avif", ".avif"},
    };
    const std::string type = MediaType(contentType);
    for (const auto& [name, extension] : kTypes) {
        if (type == name) return extension;
    }
    const std::string_view sniffed = SniffedExtension(firstBytes);
    return sniffed.empty() ? kPictureExtensions[0] : sniffed;
}

OriginalName OriginalNameOf(std::string_view address) {
    // The segment is cut out before its escapes are decoded, so a "/" that decoding brings up does
    // not split it; SafeFileName makes it "_" later.
    std::string segment = PercentDecoded(LastSegment(address));
    if (segment == "." || segment == "..") return {};
    OriginalName name;
    const size_t dot = segment.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = AsciiLowerCase(segment.substr(dot));
        bool known = extension == ".jpeg";
        for (std::string_view picture : kPictureExtensions) known = known || extension == picture;
        // Only a known picture extension is split off. "photo.v2" keeps its dot and all in the
        // stem and reports no extension.
        if (known) {
            // Kept in the letter case of the address; lower case served the comparison alone.
            name.extension = segment.substr(dot);
            segment.resize(dot);
        }
    }
    name.stem = SafeFileName(segment, kMaxStemBytes);
    // An extension is given only together with a stem, so callers need to test just the stem.
    if (name.stem.empty()) name.extension.clear();
    return name;
}

PictureNamer::Named& PictureNamer::NameOf(int index, const Text& address) {
    auto found = named_.find(index);
    if (found != named_.end()) {
        if (found->second.address == address) return found->second;
        // The page's picture at this place changed: it is named afresh.
        stems_.erase(found->second.stem);
        named_.erase(found);
    }
    Named named{address, platform::SystemPath{NumberOf(index)}, std::string(kPictureExtensions[0])};
    if (naming_.style == PictureNaming::Style::Original) {
        const OriginalName original = OriginalNameOf(address);
        if (!original.stem.empty()) {
            named.stem = platform::SystemPathOf(Utf8Text{original.stem});
            named.extension = original.extension.empty() ? named.extension : original.extension;
        }
        // Numbers never meet one another; the names of addresses may.
        const platform::SystemPath base = named.stem;
        for (int ending = 2; stems_.count(named.stem) != 0; ++ending) {
            named.stem = base.WithEnding("-" + std::to_string(ending));
        }
        stems_.insert(named.stem);
    }
    return named_.emplace(index, std::move(named)).first->second;
}

std::string PictureNamer::NumberOf(int index) const {
    std::string number = IntToText(index);
    if (number.size() < static_cast<size_t>(naming_.pad)) number.insert(0, naming_.pad - number.size(), '0');
    return number;
}

platform::SystemPath PictureNamer::PathFor(const platform::SystemPath& folder, int index, const Text& address,
                                           const std::function<bool(const platform::SystemPath& path)>& earlier) {
    // A plain number says all there is to a name: nothing to remember.
    if (naming_.style == PictureNaming::Style::Number && !naming_.extensionFromAnswer) {
        return platform::Joined(folder, platform::SystemPath{NumberOf(index)}).WithEnding(kPictureExtensions[0]);
    }
    Named& named = NameOf(index, address);
    const platform::SystemPath base = platform::Joined(folder, named.stem);
    if (naming_.extensionFromAnswer && earlier) {
        named.continues = false;
        for (std::string_view extension : kPictureExtensions) {
            if (!earlier(base.WithEnding(extension))) continue;
            named.continues = true;
            named.extension = std::string(extension);
            break;
        }
    }
    return base.WithEnding(named.extension);
}

platform::SystemPath PictureNamer::CommittedPath(int index, const platform::SystemPath& path,
                                                 const platform::PictureFetch& fetch) const {
    auto found = named_.find(index);
    if (!naming_.extensionFromAnswer || found == named_.end() || found->second.continues) return path;
    const std::string& placeholder = found->second.extension;
    const std::string& bytes = path.bytes;
    if (bytes.size() < placeholder.size() ||
        bytes.compare(bytes.size() - placeholder.size(), std::string::npos, placeholder) != 0) {
        return path;
    }
    return platform::SystemPath{bytes.substr(0, bytes.size() - placeholder.size()) +
                                std::string(ExtensionOfAnswer(fetch.contentType, fetch.firstBytes))};
}

}  // namespace ardelon

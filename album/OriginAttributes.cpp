// SPDX-License-Identifier: MIT
#include "album/OriginAttributes.h"

#include <optional>
#include <system_error>

#include "platform/http/Url.h"

namespace ardelon {
platform::FileAttributes OriginAttributes(const WireAddress& address, std::string_view link) {
    platform::FileAttributes attributes;
    // Url's Referrer is the address without credentials and fragment.
    if (const std::optional<platform::Url> origin = platform::Url::Parse(address.bytes)) {
        attributes.emplace_back("user.xdg.origin.url", origin->Referrer());
    }
    if (const std::optional<platform::Url> referrer = platform::Url::Parse(link)) {
        attributes.emplace_back("user.xdg.referrer.url", referrer->Referrer());
    }
    return attributes;
}

std::string AttributeNotice::LineFor(const PictureOutcome& outcome) {
    if (outcome.attributesError == 0) return std::string();
    if (platform::RefusesAttributes(outcome.attributesError)) {
        if (toldRefusal_.exchange(true)) return std::string();
        return "the file system of '" + platform::FolderOf(outcome.path).bytes +
               "' does not keep extended attributes; the pictures are stored without their origin";
    }
    return "picture " + std::to_string(outcome.index) + ": its origin is not kept in extended attributes: " +
           std::generic_category().message(outcome.attributesError);
}

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "common/Types.h"
#include "platform/http/PictureReader.h"
#include "platform/system/SystemPath.h"

namespace ardelon {

// How the files of a download job are named. The defaults give 1.jpg,
// 2.jpg, ... in page order.
struct PictureNaming {
    // Number: the picture's place on the page. Original: the last segment of
    // its address, decoded and made safe; the number when nothing usable is
    // left, and "-2", "-3", ... after a name an earlier picture of the job took.
    enum class Style { Number, Original };
    Style style = Style::Number;
    int pad = 0;  // numbers written with at least this many digits, zeros in front
    // The extension from the answer (its Content-Type, else its first
    // bytes) instead of ".jpg" (or, for an original name, the address's own).
    bool extensionFromAnswer = false;
};

// The extensions a picture file may get, the first one the default.
inline constexpr std::string_view kPictureExtensions[] = {".jpg", ".png", ".gif", ".webp", ".avif"};

// The extension of a picture answered with `contentType` (its media type,
// any case, parameters ignored) whose body begins with `firstBytes`: the one
// the media type names, else the one the bytes' signature shows, else ".jpg".
std::string_view ExtensionOfAnswer(std::string_view contentType, std::string_view firstBytes);

// The name an address (UTF-8) gives a picture: the last segment of its path
// (no query or fragment), percent-decoded and made a safe file name, split
// into a stem and its picture extension (one of kPictureExtensions, or
// ".jpeg", in any case, as written). The stem is empty when nothing usable is
// left.
struct OriginalName {
    std::string stem;
    std::string extension;
};
OriginalName OriginalNameOf(std::string_view address);

// The names of one job's pictures, decided once per picture in page order.
class PictureNamer {
public:
    explicit PictureNamer(PictureNaming naming) : naming_(naming) {}

    // The path of picture `index` at `address` (as it goes out) in `folder`. With an
    // extension from the answer, `earlier` (when set) is asked for each known
    // extension in turn whether a file of an earlier run to continue has that
    // path; the first one found is the picture's path, and it keeps it.
    platform::SystemPath PathFor(const platform::SystemPath& folder, int index, const Text& address,
                                 const std::function<bool(const platform::SystemPath& path)>& earlier = {});
    // The path the file of picture `index` takes once its answer `fetch` is
    // in: `path` from PathFor, with the extension of the answer when the
    // naming asks for that and the picture does not continue an earlier file.
    platform::SystemPath CommittedPath(int index, const platform::SystemPath& path,
                                       const platform::PictureFetch& fetch) const;

private:
    struct Named {
        Text address;
        platform::SystemPath stem;  // unique among the job's stems
        std::string extension;      // before the answer's, if it is to come
        bool continues = false;
    };
    Named& NameOf(int index, const Text& address);
    // The picture's number, padded as the naming says.
    std::string NumberOf(int index) const;

    PictureNaming naming_;
    // Only for names that depend on more than the number.
    std::map<int, Named> named_;
    std::set<platform::SystemPath> stems_;  // of original names
};

}  // namespace ardelon

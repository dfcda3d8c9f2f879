// SPDX-License-Identifier: MIT
#include "platform/system/SystemPath.h"

#include "platform/text/CodePage.h"

namespace ardelon::platform {

// Builds and splits paths by bytes alone, never asking the file system: text becomes UTF-8 on
// entry, and the rest joins or cuts at kPathSeparator.
SystemPath SystemPathOf(const GbkText& gbk) { return SystemPath{Cp936ToUtf8(gbk.bytes)}; }

SystemPath SystemPathOf(const Utf8Text& utf8) { return SystemPath{utf8.bytes}; }

SystemPath Joined(const SystemPath& folder, const SystemPath& name) {
    return SystemPath{folder.bytes + kPathSeparator + name.bytes};
}

SystemPath FolderOf(const SystemPath& file) {
    const std::string& path = file.bytes;
    const std::size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string::npos) return SystemPath{"."};
    // A separator at index 0 is kept: "/a.jpg" gives "/", not an empty path, while "/a/b.jpg"
    // gives "/a".
    return SystemPath{slash == 0 ? path.substr(0, 1) : path.substr(0, slash)};
}

SystemPath LastNameOf(const SystemPath& path) {
    const std::size_t slash = path.bytes.rfind(kPathSeparator);
    // Empty when the path ends in the separator, as "a/" does.
    return SystemPath{slash == std::string::npos ? path.bytes : path.bytes.substr(slash + 1)};
}

}  // namespace ardelon::platform

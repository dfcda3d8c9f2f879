// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "common/Types.h"

namespace ardelon::platform {

// The separator between a folder and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// A path, or a name inside a folder, in the file system's own form: the bytes
// the kernel takes, UTF-8 here. The file services take nothing else, so a
// program text (GBK) and a UTF-8 text each reach them through the one
// conversion that says which of the two it was.
struct SystemPath {
    std::string bytes;

    bool empty() const { return bytes.empty(); }
    // `ending` (ASCII: ".part", say) added to the last name of the path.
    SystemPath WithEnding(std::string_view ending) const { return SystemPath{bytes + std::string(ending)}; }

    auto operator<=>(const SystemPath&) const = default;
};

// The window's program text, converted from code page 936.
SystemPath SystemPathOf(const GbkText& gbk);
// The terminal's text, as it is: UTF-8 is the system's own form.
SystemPath SystemPathOf(const Utf8Text& utf8);

// `name` inside `folder`: the two joined by the separator, also after a folder
// that ends in one ("//1.jpg" names the file of the root, as "/" + "1.jpg").
SystemPath Joined(const SystemPath& folder, const SystemPath& name);

// The folder part of a file's path, as it was given ("." for a bare name).
SystemPath FolderOf(const SystemPath& file);
// The name after the last separator of `path`.
SystemPath LastNameOf(const SystemPath& path);

}  // namespace ardelon::platform

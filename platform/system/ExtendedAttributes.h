// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ardelon::platform {

// Extended attributes to give a file: names ("user.xdg.origin.url") and values.
using FileAttributes = std::vector<std::pair<std::string, std::string>>;

// The call that sets one attribute on an open file, as fsetxattr(2): 0, or -1
// with errno set. A test's file system that refuses them stands in for it.
using SetAttributeCall = int (*)(int fd, const char* name, const void* value, std::size_t size, int flags);

// Sets each of `attributes` on the open file `fd`, in order; 0 when all were
// set, else the errno of the first that was not (the rest are not tried).
int SetFileAttributes(int fd, const FileAttributes& attributes, SetAttributeCall call = nullptr);

// Whether the errno of SetFileAttributes says that the file system keeps no
// extended attributes (of the user namespace) at all, rather than that this
// one value could not be kept (too long, no room).
bool RefusesAttributes(int error);

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#include "platform/system/ExtendedAttributes.h"

#include <sys/xattr.h>

#include <cerrno>

namespace ardelon::platform {

int SetFileAttributes(int fd, const FileAttributes& attributes, SetAttributeCall call) {
    if (!call) call = ::fsetxattr;
    for (const auto& [name, value] : attributes) {
        if (call(fd, name.c_str(), value.data(), value.size(), 0) != 0) return errno != 0 ? errno : EIO;
    }
    return 0;
}

// ENOTSUP (on Linux the same number as EOPNOTSUPP): no extended attributes
// here, or none of the user namespace; EPERM: the kernel's answer for user
// attributes where the file system keeps none for such files.
bool RefusesAttributes(int error) { return error == ENOTSUP || error == EPERM; }

}  // namespace ardelon::platform

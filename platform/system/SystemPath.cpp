// SPDX-License-Identifier: MIT
#include "platform/system/SystemPath.h"

#include "platform/text/CodePage.h"

namespace ardelon::platform {

SystemPath SystemPathOf(const GbkText& gbk) { return SystemPath{Cp936ToUtf8(gbk.bytes)}; }

SystemPath SystemPathOf(const Utf8Text& utf8) { return SystemPath{utf8.bytes}; }

SystemPath Joined(const SystemPath& folder, const SystemPath& name) {
    return SystemPath{folder.bytes + kPathSeparator + name.bytes};
}

}  // namespace ardelon::platform

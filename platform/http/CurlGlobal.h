// SPDX-License-Identifier: MIT
#pragma once

namespace ardelon::platform {

// libcurl's process-wide set-up, done once before the first handle is made,
// whichever thread makes it.
void EnsureCurlGlobalInit();

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

namespace ardelon::platform {

// What the transfers of one run hand on to each other through libcurl's
// share interface: resolved host names, TLS sessions and open connections,
// so that the pictures take the connection the page came over and a new
// connection to a known server skips the lookup and a full handshake.
//
// For transfers of one thread: libcurl does not support connections shared
// between threads at once, so the share takes no locks, and every handle
// attached to it runs on the thread that made it. It outlives them: each
// user holds it until its handles are cleaned up.
class TransferShare {
public:
    TransferShare();
    ~TransferShare();
    TransferShare(const TransferShare&) = delete;
    TransferShare& operator=(const TransferShare&) = delete;

    // Makes `easy` use the share; before its transfer is handed to libcurl.
    void Attach(CURL* easy) const;

private:
    CURLSH* share_ = nullptr;
};

}  // namespace ardelon::platform

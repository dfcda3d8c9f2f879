// SPDX-License-Identifier: MIT
#include "platform/http/TransferShare.h"

#include <initializer_list>

#include "platform/http/CurlGlobal.h"

namespace ardelon::platform {

TransferShare::TransferShare() {
    EnsureCurlGlobalInit();
    share_ = curl_share_init();
    if (!share_) return;
    for (const curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_CONNECT}) {
        curl_share_setopt(share_, CURLSHOPT_SHARE, data);
    }
}

// Closes the connections still kept.
TransferShare::~TransferShare() {
    if (share_) curl_share_cleanup(share_);
}

void TransferShare::Attach(CURL* easy) const {
    // Not made: the handle keeps to the caches of its multi handle.
    if (share_) curl_easy_setopt(easy, CURLOPT_SHARE, share_);
}

}  // namespace ardelon::platform

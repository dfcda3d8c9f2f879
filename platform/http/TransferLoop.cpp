// SPDX-License-Identifier: MIT
#include "platform/http/TransferLoop.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/http/CurlGlobal.h"

namespace ardelon::platform {

// Runs many libcurl easy handles through one multi handle. Add pairs a handle with its end
// callback; Perform then asks the tenders, moves the transfers on and reports the ended ones, and
// Poll sleeps until a socket stirs or the earliest tender time comes. That time passes from
// Perform to Poll in due_. Without a multi handle, Add, Perform and Poll return false.
TransferLoop::TransferLoop() {
    EnsureCurlGlobalInit();
    multi_ = curl_multi_init();
    // Several transfers over one HTTP/2 connection, when it is one.
    if (multi_) curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
}

TransferLoop::~TransferLoop() {
    if (!multi_) return;
    // The easy handles are only detached, not cleaned up, and no end is reported; libcurl wants
    // them out before the multi handle goes.
    for (const auto& [easy, ended] : transfers_) curl_multi_remove_handle(multi_, easy);
    curl_multi_cleanup(multi_);
}

bool TransferLoop::Add(CURL* easy, Ended ended) {
    if (!multi_ || transfers_.contains(easy)) return false;
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
    transfers_.emplace(easy, std::move(ended));
    return true;
}

void TransferLoop::Remove(CURL* easy) {
    if (transfers_.erase(easy) > 0) curl_multi_remove_handle(multi_, easy);
}

TransferLoop::TenderId TransferLoop::AddTender(Tender tender) {
    const TenderId id = nextTender_++;
    tenders_.emplace(id, std::move(tender));
    return id;
}

void TransferLoop::RemoveTender(TenderId id) { tenders_.erase(id); }

bool TransferLoop::Perform() {
    if (!multi_) return false;
    const Clock::time_point now = Clock::now();
    due_ = Clock::time_point::max();
    for (const auto& [id, tender] : tenders_) due_ = std::min(due_, tender(now));
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Both are copied first: libcurl's message does not outlive the handle's removal, which
        // the callback may do.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto found = transfers_.find(easy);
        if (found == transfers_.end()) continue;
        // Moved out: the callback may take the handle out itself.
        const Ended ended = std::move(found->second);
        if (ended) ended(result);
        Remove(easy);
    }
    return true;
}

bool TransferLoop::Poll(std::chrono::milliseconds most) {
    if (!multi_) return false;
    const Clock::time_point now = Clock::now();
    auto wait = most;
    if (due_ != Clock::time_point::max()) {
        // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on 0; a time already past
        // gives 0.
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(std::max(due_ - now, Clock::duration(0))));
    }
    return curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::max<long long>(wait.count(), 0)), nullptr) ==
           CURLM_OK;
}

}  // namespace ardelon::platform

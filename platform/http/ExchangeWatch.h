// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/HttpRequest.h"

namespace ardelon::platform {

// Tells an ExchangeObserver of one libcurl transfer: the request lines from
// libcurl's own record of what it sent, the status lines from the header
// lines the transfer's header callback hands on.
class ExchangeWatch {
public:
    // Watches `easy` for `observer`, which must outlive the transfer; nothing
    // when the observer wants no request lines.
    void Attach(CURL* easy, const ExchangeObserver* observer);
    // Each header line of the answers, as the header callback gets it.
    void HeaderLine(std::string_view line);

private:
    static int OnDebug(CURL* easy, curl_infotype type, char* data, std::size_t size, void* user);

    const ExchangeObserver* observer_ = nullptr;
    std::string statusLine_;
    std::optional<std::uint64_t> length_;
};

}  // namespace ardelon::platform

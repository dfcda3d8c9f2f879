// SPDX-License-Identifier: MIT
#include "platform/http/ExchangeWatch.h"

#include "platform/http/HeaderText.h"

namespace ardelon::platform {
namespace {

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

void ExchangeWatch::Attach(CURL* easy, const ExchangeObserver* observer) {
    observer_ = observer;
    if (!observer || !observer->request) return;
    // The debug callback is only called in verbose mode; with a callback of
    // our own nothing is printed by libcurl itself.
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
}

int ExchangeWatch::OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    // The header block of each request as it went out; its first line is the
    // request line.
    if (type != CURLINFO_HEADER_OUT) return 0;
    auto* self = static_cast<ExchangeWatch*>(user);
    const std::string_view block(data, size);
    self->observer_->request(WithoutLineEnd(block.substr(0, block.find('\n'))));
    return 0;
}

void ExchangeWatch::HeaderLine(std::string_view line) {
    if (!observer_ || !observer_->answer) return;
    line = WithoutLineEnd(line);
    if (line.substr(0, 5) == "HTTP/") {
        // libcurl writes HTTP/2's status as "HTTP/2 200 ", with a blank for
        // the reason that protocol has none of.
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        statusLine_ = std::string(line);
        length_.reset();
    } else if (StartsWithIgnoringCase(line, "content-length:")) {
        length_ = ReadLength(TrimBlanks(line.substr(15)));
    } else if (line.empty() && !statusLine_.empty()) {
        observer_->answer(statusLine_, length_);
        statusLine_.clear();
    }
}

}  // namespace ardelon::platform

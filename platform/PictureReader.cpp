// SPDX-License-Identifier: MIT
#include "platform/PictureReader.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>

#include "common/TextOps.h"
#include "platform/CodePage.h"
#include "platform/CurlGlobal.h"
#include "platform/HeaderText.h"
#include "platform/HttpRequest.h"
#include "platform/UrlEncoding.h"

namespace ardelon::platform {
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long kMaxRedirects = 20;

// One fetch's bookkeeping, seen by libcurl's callbacks.
struct Transfer {
    const BodySink* sink = nullptr;
    std::uint64_t cap = 0;
    std::uint64_t bytes = 0;
    std::size_t headerBytes = 0;
    std::string blockCoding;  // a transfer coding of the current block that is not undone
    std::string stopped;      // why a callback ended the transfer
};

// Watches the header lines of every response on the way: the size of all
// of them together, and the transfer codings each one names.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    transfer->headerBytes += n;
    if (transfer->headerBytes > kHeaderBytesCap) {
        transfer->stopped = "header lines passed " + std::to_string(kHeaderBytesCap / 1024) + " KiB";
        return 0;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        transfer->blockCoding.clear();
    } else if (StartsWithIgnoringCase(line, "transfer-encoding:")) {
        // libcurl would inflate gzip and deflate unasked.
        std::string refused = ReadTransferCodings(line.substr(18)).refused;
        if (transfer->blockCoding.empty()) transfer->blockCoding = std::move(refused);
    } else if (line.empty() && !transfer->blockCoding.empty()) {
        // Refused before any of the body is read.
        transfer->stopped = "transfer coding \"" + transfer->blockCoding + "\" is not accepted";
        return 0;
    }
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const size_t taken = static_cast<size_t>(std::min<std::uint64_t>(n, transfer->cap - transfer->bytes));
    if (taken > 0 && !(*transfer->sink)(reinterpret_cast<const unsigned char*>(data), taken)) {
        transfer->stopped = "the file could not be written";
        return 0;
    }
    transfer->bytes += taken;
    if (taken < n) {
        transfer->stopped = "passed the size cap of " + std::to_string(transfer->cap) + " bytes";
        return taken;  // fewer than offered: libcurl aborts
    }
    return n;
}

bool HasWebScheme(const Text& address) {
    return FindText(address, "http://", 1, true) == 1 || FindText(address, "https://", 1, true) == 1;
}

}  // namespace

struct PictureReader::Handle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    std::uint64_t cap = kPictureBytesCap;
};

PictureReader::PictureReader(std::uint64_t sizeCap) : handle_(std::make_unique<Handle>()) {
    EnsureCurlGlobalInit();
    handle_->curl = curl_easy_init();
    handle_->cap = sizeCap;
    // HTTP/1.0 closes the connection after each response unless the client
    // asks to keep it, as the browser whose user agent we send does; then the
    // next picture from the same server needs no new connection.
    handle_->headers = curl_slist_append(nullptr, "Connection: Keep-Alive");
}

PictureReader::~PictureReader() {
    if (handle_->curl) curl_easy_cleanup(handle_->curl);
    curl_slist_free_all(handle_->headers);
}

PictureFetch PictureReader::Fetch(const Text& address, const BodySink& sink) {
    PictureFetch result;
    CURL* curl = handle_->curl;
    if (!curl) {
        result.error = "no connection handle";
        return result;
    }
    // A relative or non-web address is never guessed into a host name.
    if (!HasWebScheme(address)) {
        result.error = "not an http or https address";
        return result;
    }
    // Reset keeps the connection cache, so the next picture from the same
    // server reuses the connection where the server keeps it open.
    curl_easy_reset(curl);
    const std::string url = EncodeForUrl(Cp936ToUtf8(address));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Certificates and host names are checked: libcurl's defaults, stated so
    // that they stay.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Transfer transfer;
    transfer.sink = &sink;
    transfer.cap = handle_->cap;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.bytes = transfer.bytes;
    result.complete = code == CURLE_OK;
    if (!result.complete)
        result.error = transfer.stopped.empty() ? curl_easy_strerror(code) : transfer.stopped;
    return result;
}

}  // namespace ardelon::platform

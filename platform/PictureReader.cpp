// SPDX-License-Identifier: MIT
#include "platform/PictureReader.h"

#include <curl/curl.h>

#include <algorithm>

#include "common/TextOps.h"
#include "platform/CodePage.h"
#include "platform/CurlGlobal.h"

namespace ardelon::platform {
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long kMaxRedirects = 20;

// Room reserved ahead for a body whose length the response announces; a
// larger announcement grows the buffer as the bytes come, so a false length
// cannot make the reader claim memory that no bytes fill.
constexpr curl_off_t kMaxReserve = 64 * 1024 * 1024;

struct BodySink {
    CURL* curl;
    ByteSet* bytes;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    ByteSet& bytes = *sink->bytes;
    const size_t n = size * count;
    if (bytes.empty()) {
        // The first bytes: room for the whole announced body at once.
        curl_off_t length = -1;
        if (curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0) {
            bytes.reserve(static_cast<size_t>(std::min(length, kMaxReserve)));
        }
    }
    const auto* from = reinterpret_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + n);
    return n;
}

bool HasWebScheme(const Text& address) {
    return FindText(address, "http://", 1, true) == 1 || FindText(address, "https://", 1, true) == 1;
}

}  // namespace

struct PictureReader::Handle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
};

PictureReader::PictureReader() : handle_(std::make_unique<Handle>()) {
    EnsureCurlGlobalInit();
    handle_->curl = curl_easy_init();
    // HTTP/1.0 closes the connection after each response unless the client
    // asks to keep it, as the browser whose user agent we send does; then the
    // next picture from the same server needs no new connection.
    handle_->headers = curl_slist_append(nullptr, "Connection: Keep-Alive");
}

PictureReader::~PictureReader() {
    if (handle_->curl) curl_easy_cleanup(handle_->curl);
    curl_slist_free_all(handle_->headers);
}

PictureFetch PictureReader::Fetch(const Text& address) {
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
    const std::string url = Cp936ToUtf8(address);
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
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    BodySink sink{curl, &result.bytes};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.complete = code == CURLE_OK;
    if (!result.complete) result.error = curl_easy_strerror(code);
    return result;
}

}  // namespace ardelon::platform

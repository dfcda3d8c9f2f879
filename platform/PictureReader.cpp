// SPDX-License-Identifier: MIT
#include "platform/PictureReader.h"

#include <curl/curl.h>

#include "common/TextOps.h"
#include "platform/CodePage.h"
#include "platform/CurlGlobal.h"

namespace ardelon::platform {
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long kMaxRedirects = 20;

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* bytes = static_cast<ByteSet*>(user);
    bytes->insert(bytes->end(), data, data + size * count);
    return size * count;
}

bool HasWebScheme(const Text& address) {
    return FindText(address, "http://", 1, true) == 1 || FindText(address, "https://", 1, true) == 1;
}

}  // namespace

struct PictureReader::Handle {
    CURL* curl = nullptr;
};

PictureReader::PictureReader() : handle_(std::make_unique<Handle>()) {
    EnsureCurlGlobalInit();
    handle_->curl = curl_easy_init();
}

PictureReader::~PictureReader() {
    if (handle_->curl) curl_easy_cleanup(handle_->curl);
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
    // server reuses the connection where the server allows it.
    curl_easy_reset(curl);
    const std::string url = Cp936ToUtf8(address);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.bytes);

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.complete = code == CURLE_OK;
    if (!result.complete) result.error = curl_easy_strerror(code);
    return result;
}

}  // namespace ardelon::platform

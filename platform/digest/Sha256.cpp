// SPDX-License-Identifier: MIT
#include "platform/digest/Sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <new>

namespace ardelon::platform {

// Runs one OpenSSL digest context from its creation to the final hexadecimal text: bytes go into
// it as they come, and the first call of Hex finishes it and keeps the text for later calls.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::Add(const unsigned char* data, std::size_t size) {
    if (size > 0) (void)EVP_DigestUpdate(context_, data, size);
}

std::string Sha256::Hex() {
    // A finished context cannot be finalized a second time, so later calls return the kept text.
    if (!hex_.empty()) return hex_;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    (void)EVP_DigestFinal_ex(context_, digest, &length);
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex_ += pair;
    }
    return hex_;
}

}  // namespace ardelon::platform

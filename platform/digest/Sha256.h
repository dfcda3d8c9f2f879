// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

namespace ardelon::platform {

// The SHA-256 digest of bytes handed over piece by piece, by OpenSSL's
// libcrypto (its EVP interface, which picks the processor's SHA extensions
// where there are any).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const unsigned char* data, std::size_t size);
    // The digest of every byte added, as 64 lower-case hexadecimal digits;
    // nothing may be added after it.
    std::string Hex();

private:
    evp_md_ctx_st* context_;
    std::string hex_;  // once Hex has ended the digest
};

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"

namespace ardelon::test {

// A TLS server on a loopback port whose certificate nobody vouches for:
// openssl s_server with a self-signed certificate for 127.0.0.1 made for the
// occasion. It answers any request with a status page. Stopped when the
// object goes.
class SelfSignedTlsServer {
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    // False when openssl could not make the certificate or start listening.
    bool Running() const { return process_ != nullptr; }
    std::string Url(const std::string& path) const;  // "https://127.0.0.1:<port>" + path

private:
    TempDir dir_;
    int port_ = 0;
    std::unique_ptr<Subprocess> process_;
};

}  // namespace ardelon::test

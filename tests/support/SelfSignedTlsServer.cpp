// SPDX-License-Identifier: MIT
#include "tests/support/SelfSignedTlsServer.h"

#include <chrono>
#include <vector>

namespace ardelon::test {

// Makes a throwaway key and certificate with one openssl run, then starts openssl s_server on a
// free loopback port and waits until it accepts connections. Both runs write to the same log in
// dir_. When a step fails, process_ stays null, which is what Running() reports.
SelfSignedTlsServer::SelfSignedTlsServer() {
    const std::string key = (dir_.path() / "key.pem").string();
    const std::string cert = (dir_.path() / "cert.pem").string();
    const auto log = dir_.path() / "log";
    SpawnOptions options;
    options.output = log;
    Subprocess make(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
        options);
    // A run that overstays the minute gives no status, which also differs from 0.
    if (make.WaitForExit(std::chrono::seconds(60)) != 0) return;
    // A port taken by someone else between choosing and binding it: choose again.
    for (int attempt = 0; attempt < 3 && !process_; ++attempt) {
        port_ = FreeLoopbackPort();
        process_ = std::make_unique<Subprocess>(
            std::vector<std::string>{"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert",
                                     cert, "-key", key, "-www", "-quiet"},
            options);
        if (!WaitUntilListening(*process_, port_)) process_.reset();
    }
}

// Members go in reverse order of declaration, so the server is stopped before dir_, which holds
// its key and certificate, goes.
SelfSignedTlsServer::~SelfSignedTlsServer() = default;

std::string SelfSignedTlsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"

namespace ardelon::test {

// One request as nginx's access log tells it: the number of the connection
// that carried it, the protocol it was answered in, and its target.
struct LoggedRequest {
    long connection = 0;
    std::string protocol;  // "HTTP/1.1", "HTTP/2.0"
    std::string target;    // path and query as sent
};

// nginx serving the files of Root() over TLS with HTTP/2 offered (in the
// handshake, as browsers are offered it), on a free loopback port, with a
// self-signed certificate for 127.0.0.1 made by openssl for the occasion.
// Its pid, logs and temporary files stay in its own folder; the server is
// stopped when the object goes, whatever happened.
class NginxTlsServer {
public:
    NginxTlsServer();
    ~NginxTlsServer();
    NginxTlsServer(const NginxTlsServer&) = delete;
    NginxTlsServer& operator=(const NginxTlsServer&) = delete;

    // False when the certificate could not be made or nginx did not listen.
    bool Running() const { return process_ != nullptr; }
    std::string Url(const std::string& path) const;  // "https://127.0.0.1:<port>" + path
    int Port() const { return port_; }
    // The folder served; files written there are served at once.
    const std::filesystem::path& Root() const { return root_; }
    // The certificate, which vouches for itself: what --cacert trusts.
    std::filesystem::path Certificate() const { return dir_.path() / "cert.pem"; }
    // The requests answered so far, in the order nginx logged them.
    std::vector<LoggedRequest> Requests() const;

private:
    TempDir dir_;
    std::filesystem::path root_;
    int port_ = 0;
    std::unique_ptr<Subprocess> process_;
};

}  // namespace ardelon::test

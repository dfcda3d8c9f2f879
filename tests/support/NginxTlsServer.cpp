// SPDX-License-Identifier: MIT
#include "tests/support/NginxTlsServer.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

namespace ardelon::test {
namespace {

// The workers run as the user running the test, who can read the folder
// served (nginx ignores the line, with a warning, when not started as root).
std::string UserLine() {
    const passwd* user = getpwuid(geteuid());
    const group* primary = getgrgid(getegid());
    // The result is left empty when either id has no name, which leaves nginx to its own default
    // user.
    if (!user || !primary) return "";
    return "user " + std::string(user->pw_name) + " " + primary->gr_name + ";\n";
}

// "daemon off" keeps nginx as the very process that Subprocess started, so that stopping it stops
// the server. The temporary paths are all set because the built-in ones may lie in folders an
// ordinary user cannot write to. The three fields of log_format must keep their number and order,
// since Requests() reads them back by position.
std::string Configuration(const std::filesystem::path& dir, const std::filesystem::path& root, int port) {
    const std::string d = dir.string();
    return UserLine() + "worker_processes 1;\ndaemon off;\npid " + d + "/nginx.pid;\nerror_log " + d +
           "/error.log warn;\nevents { worker_connections 256; }\nhttp {\n"
           "    log_format requests '$connection $server_protocol $request_uri';\n"
           "    access_log " +
           d +
           "/access.log requests;\n"
           "    client_body_temp_path " +
           d + "/client_body;\n    proxy_temp_path " + d +
           "/proxy;\n"
           "    fastcgi_temp_path " +
           d + "/fastcgi;\n    uwsgi_temp_path " + d +
           "/uwsgi;\n"
           "    scgi_temp_path " +
           d +
           "/scgi;\n"
           "    types { text/html html; image/jpeg jpg; }\n    default_type application/octet-stream;\n"
           "    server {\n        listen 127.0.0.1:" +
           std::to_string(port) +
           " ssl http2;\n"
           "        ssl_certificate " +
           d + "/cert.pem;\n        ssl_certificate_key " + d +
           "/key.pem;\n"
           "        root " +
           root.string() + ";\n    }\n}\n";
}

}  // namespace

// dir_ is declared before root_ and process_: it exists when root_ is derived from it, and at the
// end process_ is destroyed first, while the folder it uses is still there.
NginxTlsServer::NginxTlsServer() : root_(dir_.path() / "root") {
    std::filesystem::create_directory(root_);
    const std::string key = (dir_.path() / "key.pem").string();
    SpawnOptions options;
    options.output = dir_.path() / "output";
    Subprocess make({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", key, "-out", Certificate().string(), "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                     "subjectAltName=IP:127.0.0.1"},
                    options);
    // Returning here leaves process_ null, which is what Running() reports as failure.
    if (make.WaitForExit(std::chrono::seconds(60)) != 0) return;
    const std::filesystem::path conf = dir_.path() / "nginx.conf";
    // A port taken by someone else between choosing and binding it: choose again.
    for (int attempt = 0; attempt < 3 && !process_; ++attempt) {
        port_ = FreeLoopbackPort();
        // The port is part of the configuration, so the file is written again for each attempt.
        WriteFileBytes(conf, Configuration(dir_.path(), root_, port_));
        // The -e option names the error log nginx uses before it has read the configuration.
        process_ =
            std::make_unique<Subprocess>(std::vector<std::string>{"nginx", "-e", (dir_.path() / "error.log").string(),
                                                                  "-p", dir_.str(), "-c", conf.string()},
                                         options);
        // The reset both ends the failed process and lets the loop condition try again; after a
        // third failure process_ stays null.
        if (!WaitUntilListening(*process_, port_)) process_.reset();
    }
}

// The process group goes with the subprocess: the master and its worker.
NginxTlsServer::~NginxTlsServer() = default;

std::string NginxTlsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoggedRequest> NginxTlsServer::Requests() const {
    std::vector<LoggedRequest> requests;
    std::istringstream log(ReadFileBytes(dir_.path() / "access.log"));
    // Extraction splits at white space, so a record with fewer than three fields at the end stops
    // the loop without being added.
    LoggedRequest request;
    while (log >> request.connection >> request.protocol >> request.target) requests.push_back(request);
    return requests;
}

}  // namespace ardelon::test

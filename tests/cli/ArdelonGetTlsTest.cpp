// SPDX-License-Identifier: MIT
// ardelon-get against nginx over TLS with HTTP/2 offered: the certificate
// trusted through --cacert or refused without it, the page and the pictures
// answered in HTTP/2 over one connection (nginx's access log tells which
// connection carried each request, and in which protocol), and the
// environment's https proxy for the page, with --no-proxy and no_proxy past it.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"
#include "tests/support/NginxTlsServer.h"
#include "tests/support/Subprocess.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 8;
constexpr std::size_t kPictureSize = 20 * 1024;

// Distinct bytes for picture `i`, zero bytes among them.
std::string PictureOf(int i) {
    std::string bytes(kPictureSize, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 7 + static_cast<std::size_t>(i)) % 251);
    return bytes;
}

class ArdelonGetTls : public ArdelonGetTest {
protected:
    void SetUp() override {
        ArdelonGetTest::SetUp();
        ASSERT_TRUE(nginx_.Running()) << "nginx did not start";
        std::string page = "<html><body>\n";
        for (int i = 1; i <= kPictures; ++i) {
            const std::string name = std::to_string(i) + ".jpg";
            WriteFileBytes(nginx_.Root() / name, PictureOf(i));
            page += PictureElement(nginx_.Url("/" + name));
        }
        page_ = page + "</body></html>\n";
        WriteFileBytes(nginx_.Root() / "album.html", page_);
    }

    // Every picture in `folder` with the bytes nginx served.
    void ExpectEveryPicture(const fs::path& folder) const {
        for (int i = 1; i <= kPictures; ++i) {
            const std::string name = std::to_string(i) + ".jpg";
            EXPECT_EQ(ReadFileBytes(folder / name), PictureOf(i)) << name;
        }
    }

    NginxTlsServer nginx_;
    std::string page_;
};

// A certificate for 127.0.0.1 of nobody nginx knows, made by openssl.
fs::path OtherCertificate(const fs::path& dir) {
    const fs::path cert = dir / "other.pem";
    const CommandResult made =
        RunCommand({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", (dir / "other-key.pem").string(), "-out", cert.string(), "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                   {}, std::chrono::seconds(60));
    EXPECT_EQ(made.status, 0) << made.err;
    return cert;
}

// As curl: the self-signed certificate given to --cacert vouches for the
// server; without it, or with another one, the TLS handshake fails and no
// page comes (status 3), nothing reaching nginx's log.
TEST_F(ArdelonGetTls, TheServersCertificateIsTrustedThroughCacertAlone) {
    struct Case {
        std::string name;
        std::vector<std::string> options;
        int status;
    };
    const Case cases[] = {
        {"its own certificate", {"--cacert", nginx_.Certificate().string()}, 0},
        {"no --cacert", {}, 3},
        {"another certificate", {"--cacert", OtherCertificate(temp_.path()).string()}, 3},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = nginx_.Requests().size();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--new-folder=" + std::to_string(++run), nginx_.Url("/album.html"), folder_.string()});
        const ProgramRun result = Get(args);
        EXPECT_EQ(result.exitStatus, c.status) << result.err;
        if (c.status == 0) {
            ExpectEveryPicture(folder_ / std::to_string(run));
        } else {
            EXPECT_NE(result.err.find("the request could not be sent"), std::string::npos) << result.err;
            EXPECT_EQ(nginx_.Requests().size(), before);
        }
    }
}

// nginx offers HTTP/2 in the handshake: -v shows the page's and every
// picture's exchange in it (the lines curl -v writes as "> GET /album.html
// HTTP/2" and "< HTTP/2 200"), and nginx's log has every request answered in
// HTTP/2 over one connection, the pictures multiplexed on the page's.
TEST_F(ArdelonGetTls, ThePageAndThePicturesGoOverOneHttp2Connection) {
    const std::vector<std::string> jobs = {"1", "6", "16"};
    for (const std::string& inFlight : jobs) {
        SCOPED_TRACE("--jobs " + inFlight);
        const std::size_t before = nginx_.Requests().size();
        const fs::path folder = folder_ / inFlight;
        const ProgramRun result = Get({"-v", "--cacert", nginx_.Certificate().string(), "--jobs", inFlight,
                                       "--new-folder=" + inFlight, nginx_.Url("/album.html"), folder_.string()});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        ExpectEveryPicture(folder);
        const std::vector<std::string> lines = Lines(result.err);
        const auto has = [&lines](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(has("> GET /album.html HTTP/2")) << result.err;
        EXPECT_TRUE(has("< HTTP/2 200 (" + std::to_string(page_.size()) + " bytes)")) << result.err;
        for (int i = 1; i <= kPictures; ++i) EXPECT_TRUE(has("> GET /" + std::to_string(i) + ".jpg HTTP/2"));
        EXPECT_TRUE(has("< HTTP/2 200 (" + std::to_string(kPictureSize) + " bytes)")) << result.err;

        const std::vector<LoggedRequest> all = nginx_.Requests();
        ASSERT_GE(all.size(), before);
        const std::vector<LoggedRequest> logged(all.begin() + static_cast<long>(before), all.end());
        std::set<std::string> targets;
        std::set<long> connections;
        for (const LoggedRequest& request : logged) {
            EXPECT_EQ(request.protocol, "HTTP/2.0") << request.target;
            targets.insert(request.target);
            connections.insert(request.connection);
        }
        std::set<std::string> expected = {"/album.html"};
        for (int i = 1; i <= kPictures; ++i) expected.insert("/" + std::to_string(i) + ".jpg");
        EXPECT_EQ(targets, expected);
        EXPECT_EQ(connections.size(), 1u) << "the requests came over more than one connection";
    }
}

// HTTP/2 has no reason phrase ("HTTP/2 404" where HTTP/1.1 writes "HTTP/1.1
// 404 Not Found"): the page's status is still read from it, so that a missing
// page is told by its number and no page came (status 3).
TEST_F(ArdelonGetTls, AMissingPageOverHttp2IsToldByItsStatus) {
    const ProgramRun result =
        Get({"--cacert", nginx_.Certificate().string(), nginx_.Url("/missing.html"), folder_.string()});
    EXPECT_EQ(result.exitStatus, 3) << result.err;
    EXPECT_NE(result.err.find("/missing.html': 404"), std::string::npos) << result.err;
    EXPECT_TRUE(Entries(folder_).empty());
}

// The page over https takes the environment's https_proxy as curl does
// (a CONNECT to the server's host and port, which the stand-in proxy here
// refuses, so that no page comes); --no-proxy, or no_proxy naming the host,
// goes to nginx directly.
TEST_F(ArdelonGetTls, TheEnvironmentsHttpsProxyServesThePage) {
    TestHttpServer proxy;
    struct Case {
        std::vector<std::string> options;
        std::string noProxy;
        bool throughProxy;
    };
    const Case cases[] = {{{}, "", true}, {{"--no-proxy"}, "", false}, {{}, "127.0.0.1", false}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(run) + " no_proxy=" + c.noProxy);
        RunOptions options;
        options.environment = {"https_proxy=http://" + proxy.HostPort(), "no_proxy=" + c.noProxy};
        const std::size_t before = proxy.RequestCount();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--cacert", nginx_.Certificate().string(), "--new-folder=" + std::to_string(++run),
                                 nginx_.Url("/album.html"), folder_.string()});
        const ProgramRun result = Get(args, options);
        if (c.throughProxy) {
            EXPECT_EQ(result.exitStatus, 3) << result.err;
            ASSERT_EQ(proxy.RequestCount(), before + 1);
            EXPECT_EQ(proxy.LastRequest().method, "CONNECT");
            EXPECT_EQ(proxy.LastRequest().target, "127.0.0.1:" + std::to_string(nginx_.Port()));
        } else {
            EXPECT_EQ(result.exitStatus, 0) << result.err;
            EXPECT_EQ(proxy.RequestCount(), before);
            ExpectEveryPicture(folder_ / std::to_string(run));
        }
    }
}

}  // namespace
}  // namespace ardelon::test

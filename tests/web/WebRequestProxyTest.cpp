// SPDX-License-Identifier: MIT
// Page requests through a proxy: what a proxy receives (the test server
// standing in as one), and a real proxy with Basic authentication (tinyproxy,
// started here on a free loopback port with its own configuration).
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "web/WebRequest.h"

namespace ardelon {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

TEST(WebRequestProxy, HttpGoesToTheProxyWithItsCredentials) {
    TestHttpServer proxy;
    proxy.Route("/p", Reply::Page("via proxy"));
    struct Case {
        std::optional<Text> proxyUser;
        std::optional<Text> proxyPassword;
        std::string authorization;
    };
    // `printf 'puser:ppass' | base64`
    const Case cases[] = {
        {"puser", "ppass", "Basic cHVzZXI6cHBhc3M="},
        {"puser", std::nullopt, ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authorization);
        Text status;
        WebRequestOptions options;
        options.proxy = proxy.HostPort();
        options.proxyUser = c.proxyUser;
        options.proxyPassword = c.proxyPassword;
        options.statusText = &status;
        EXPECT_EQ(WebRequest("http://pages.invalid/p?x=1", options), "via proxy");
        EXPECT_EQ(status, "200 OK");
        ReceivedRequest request = proxy.LastRequest();
        EXPECT_EQ(request.target, "http://pages.invalid/p?x=1");
        EXPECT_EQ(request.Header("Host"), "pages.invalid");
        EXPECT_EQ(request.Header("Proxy-Authorization"), c.authorization);
        EXPECT_EQ(request.HeaderCount("Proxy-Connection"), 0u);
        EXPECT_EQ(request.HeaderCount("Authorization"), 0u);
    }
}

// An international host name goes out in its ASCII form
// (`python3 -c "print('中文.test'.encode('idna'))"`), the path UTF-8 encoded,
// whatever the process locale: this test leaves it at "C", as a program
// without a window toolkit has it.
TEST(WebRequestProxy, InternationalNamesGoOutEncoded) {
    TestHttpServer proxy;
    Text status;
    WebRequestOptions options;
    options.proxy = proxy.HostPort();
    options.statusText = &status;
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    // "中文.test/页" in GBK
    WebRequest("http://\xd6\xd0\xce\xc4.test/\xd2\xb3", options);
    EXPECT_EQ(status, "404 Not Found");
    EXPECT_EQ(proxy.LastRequest().target, "http://xn--fiq228c.test/%E9%A1%B5");
}

TEST(WebRequestProxy, HttpsIsTunnelledThroughTheSameProxy) {
    TestHttpServer proxy;
    Text status;
    WebRequestOptions options;
    options.proxy = proxy.HostPort();
    options.statusText = &status;
    EXPECT_EQ(WebRequest("https://pages.invalid/p", options), "");
    ASSERT_GE(proxy.RequestCount(), 1u);
    ReceivedRequest request = proxy.Requests().front();
    EXPECT_EQ(request.method, "CONNECT");
    EXPECT_EQ(request.target, "pages.invalid:443");
    // The test server refuses the tunnel.
    EXPECT_EQ(status, "711 \xb7\xa2\xcb\xcd\xc7\xeb\xc7\xf3\xca\xa7\xb0\xdc!");
}

// tinyproxy with Basic authentication on a free loopback port, stopped when
// the object goes.
class Tinyproxy {
public:
    Tinyproxy(const std::string& user, const std::string& password) : port_(test::FreeLoopbackPort()) {
        std::filesystem::path config = dir_.path() / "tinyproxy.conf";
        std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\n"
                              << "MaxClients 20\nLogLevel Critical\nBasicAuth " << user << " " << password << "\n";
        test::SpawnOptions options;
        options.output = dir_.path() / "log";
        process_ = std::make_unique<test::Subprocess>(
            std::vector<std::string>{"tinyproxy", "-d", "-c", config.string()}, options);
    }
    bool WaitUntilListening() { return test::WaitUntilListening(*process_, port_); }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    test::TempDir dir_;
    int port_;
    std::unique_ptr<test::Subprocess> process_;
};

class WebRequestTinyproxy : public ::testing::Test {
protected:
    void SetUp() override {
        // A port taken between choosing and binding it: choose again.
        for (int attempt = 0; attempt < 3 && !proxy_; ++attempt) {
            proxy_ = std::make_unique<Tinyproxy>("user", "password");
            if (!proxy_->WaitUntilListening()) proxy_.reset();
        }
        ASSERT_TRUE(proxy_) << "tinyproxy did not start";
        server_.Route("/page", Reply::Page("through tinyproxy"));
    }

    std::unique_ptr<Tinyproxy> proxy_;
    TestHttpServer server_;
};

TEST_F(WebRequestTinyproxy, RightCredentialsReachTheServer) {
    Text status;
    Text headers;
    WebRequestOptions options;
    options.proxy = proxy_->HostPort();
    options.proxyUser = "user";
    options.proxyPassword = "password";
    options.statusText = &status;
    options.responseHeaders = &headers;
    EXPECT_EQ(WebRequest(server_.Url("/page"), options), "through tinyproxy");
    EXPECT_EQ(status, "200 OK");
    EXPECT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(server_.LastRequest().HeaderCount("Proxy-Authorization"), 0u);
    EXPECT_EQ(headers.find("password"), std::string::npos);
}

// Refused requests give the proxy's own answer as the page. tinyproxy asks for
// credentials with 407 and turns wrong ones down with 401.
TEST_F(WebRequestTinyproxy, RefusedCredentialsGiveTheProxysAnswer) {
    struct Case {
        std::optional<Text> proxyUser;
        std::optional<Text> proxyPassword;
        std::string status;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "407 Proxy Authentication Required"},
        {"user", std::nullopt, "407 Proxy Authentication Required"},
        {"user", "wrong", "401 Unauthorized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Text status;
        ByteSet body;
        WebRequestOptions options;
        options.proxy = proxy_->HostPort();
        options.proxyUser = c.proxyUser;
        options.proxyPassword = c.proxyPassword;
        options.statusText = &status;
        options.responseBody = &body;
        Text page = WebRequest(server_.Url("/page"), options);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(page.find("<html"), std::string::npos);
        EXPECT_EQ(page, std::string(body.begin(), body.end()));
        EXPECT_EQ(page.find("wrong"), std::string::npos);
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
}

}  // namespace
}  // namespace ardelon

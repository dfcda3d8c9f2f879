// SPDX-License-Identifier: MIT
// ardelon-get's request options: the header lines of -U, -H and --referer
// and the proxy of --proxy / --no-proxy on the wire, the stall time-out, the
// pause between starts, refused values, and the configuration file; the built
// program as a child process against the loopback server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The lines every case expects: taken from what curl 7.88.1 sent to a
// loopback listener for the same option (`curl -0 -A 'Agent/1.0 (test)'
// -H 'X-Token: abc def' -e 'http://albums.test/a?x=1' URL`; `-A from-A -H
// 'user-agent: from-H'` sent only "user-agent: from-H"; `-H 'Accept:' -H
// 'Referer: from-H' -e from-e` sent no Accept and only "Referer: from-H").
// The page request writes the names of its own default lines as it writes
// them, so a line that replaces one of them shows that spelling there.
TEST_F(ArdelonGetTest, RequestIdentityOptionsGoOutAsCurlSendsThem) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> pictureLines;  // in the picture request, each once
        std::vector<std::string> pageLines;     // in the page request, each once
        std::vector<std::string> absent;        // header names in neither (or only where told below)
        std::vector<std::string> absentFromPage;
    };
    const std::string referer = "http://albums.test/a?x=1";
    const Case cases[] = {
        {"-U", {"-U", "Agent/1.0 (test)"}, {"User-Agent: Agent/1.0 (test)"}, {"User-Agent: Agent/1.0 (test)"}, {}, {}},
        {"--user-agent=",
         {"--user-agent=Agent/1.0 (test)"},
         {"User-Agent: Agent/1.0 (test)"},
         {"User-Agent: Agent/1.0 (test)"},
         {},
         {}},
        {"-H", {"-H", "X-Token: abc def"}, {"X-Token: abc def"}, {"X-Token: abc def"}, {}, {}},
        {"two -H",
         {"-H", "X-One: 1", "--header", "X-Two: 2"},
         {"X-One: 1", "X-Two: 2"},
         {"X-One: 1", "X-Two: 2"},
         {},
         {}},
        {"--referer URL", {"--referer", referer}, {"Referer: " + referer}, {"Referer: " + referer}, {}, {}},
        {"-H wins over -U",
         {"-U", "from-A", "-H", "user-agent: from-H"},
         {"user-agent: from-H"},
         {"User-Agent: from-H"},
         {},
         {}},
        {"-H wins over --referer",
         {"--referer", "from-e", "-H", "Referer: from-H"},
         {"Referer: from-H"},
         {"Referer: from-H"},
         {},
         {}},
        {"'Name:' sends none", {"-H", "Accept:"}, {}, {}, {"Accept"}, {}},
        {"a later -H replaces an earlier one",
         {"-H", "X-Token: 1", "-H", "x-token: 2"},
         {"x-token: 2"},
         {"x-token: 2"},
         {},
         {}},
    };
    int album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picturePath = "/p/" + std::to_string(++album) + ".jpg";
        server_.Route(picturePath, Reply::Page(kJpeg, "image/jpeg"));
        const std::string albumPath = "/album/" + std::to_string(album);
        const std::string link = Album({server_.Url(picturePath)}, albumPath);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--new-folder=" + std::to_string(album), link, folder_.string()});

        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::vector<ReceivedRequest> pages = RequestsAt(server_, albumPath);
        const std::vector<ReceivedRequest> pictures = RequestsAt(server_, picturePath);
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pictures.size(), 1u);
        for (const std::string& line : c.pictureLines) {
            EXPECT_TRUE(HasLine(pictures[0], line)) << line << "\n" << pictures[0].Head();
            EXPECT_EQ(pictures[0].HeaderCount(line.substr(0, line.find(':'))), 1u) << line;
        }
        for (const std::string& line : c.pageLines) {
            EXPECT_TRUE(HasLine(pages[0], line)) << line << "\n" << pages[0].Head();
            EXPECT_EQ(pages[0].HeaderCount(line.substr(0, line.find(':'))), 1u) << line;
        }
        for (const std::string& name : c.absent) {
            EXPECT_EQ(pictures[0].HeaderCount(name), 0u) << name << "\n" << pictures[0].Head();
            EXPECT_EQ(pages[0].HeaderCount(name), 0u) << name << "\n" << pages[0].Head();
        }
    }
}

// Without an option each request keeps its own user agent, and with
// --referer=page only the pictures carry the album's link.
TEST_F(ArdelonGetTest, RefererPageIsTheAlbumsLinkForItsPictures) {
    const std::string picture = Picture("1.jpg", kJpeg);
    const std::string link = Album({picture});
    const ProgramRun run = Get({"--referer=page", link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<ReceivedRequest> pages = RequestsAt(server_, "/album");
    const std::vector<ReceivedRequest> pictures = RequestsAt(server_, "/p/1.jpg");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(HasLine(pictures[0], "Referer: " + link)) << pictures[0].Head();
    EXPECT_EQ(pages[0].HeaderCount("Referer"), 0u);
    EXPECT_TRUE(HasLine(pictures[0], "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
    EXPECT_TRUE(
        HasLine(pages[0], "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"));
}

// An album's link with a user name, password and fragment: the pictures'
// hosts get it as curl's automatic Referer writes it after a redirect (`curl
// -L --referer ';auto' http://user:pw@HOST/album/1?x=1#frag` sent "Referer:
// http://HOST/album/1?x=1"), since the link's credentials are the album
// host's alone.
TEST_F(ArdelonGetTest, RefererPageKeepsNoCredentialsAndNoFragmentOfTheLink) {
    const std::string picture = Picture("1.jpg", kJpeg);
    const std::string plain = Album({picture}, "/album/1");
    const std::string hostPort = plain.substr(std::string("http://").size());
    const ProgramRun run = Get({"--referer=page", "http://someone:s3cret@" + hostPort + "?x=1#frag", folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<ReceivedRequest> pictures = RequestsAt(server_, "/p/1.jpg");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(HasLine(pictures[0], "Referer: " + plain + "?x=1")) << pictures[0].Head();
    EXPECT_EQ(pictures[0].Head().find("s3cret"), std::string::npos) << pictures[0].Head();
    EXPECT_EQ(pictures[0].Head().find("someone"), std::string::npos) << pictures[0].Head();
}

// The page and the pictures after it, one at a time, over the one
// connection to their server, as curl takes one for the addresses of one
// command line (`curl http://127.0.0.1:PORT/album
// http://127.0.0.1:PORT/p/1.jpg http://127.0.0.1:PORT/p/2.jpg` re-used it);
// the pictures' requests are HTTP/1.1, as curl's are.
TEST_F(ArdelonGetTest, ThePageAndItsPicturesShareOneConnection) {
    const std::string link = Album({Picture("1.jpg", kJpeg), Picture("2.jpg", kJpeg)});

    const ProgramRun run = Get({"--jobs", "1", link, folder_.string()});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedOutput(2, 2));
    EXPECT_EQ(server_.ConnectionCount(), 1);
    const std::vector<ReceivedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const ReceivedRequest& request : requests) EXPECT_EQ(request.version, "HTTP/1.1") << request.target;
}

// The test server stands in for the proxy: it is asked for the absolute
// address, with the origin's Host, as curl asks one (`curl -x
// http://127.0.0.1:PORT http://pics.invalid/p/1.jpg` sent "GET
// http://pics.invalid/p/1.jpg HTTP/1.1" and "Host: pics.invalid").
TEST_F(ArdelonGetTest, ProxyServesThePageAndThePictures) {
    TestHttpServer proxy;
    const std::string pictureAddress = "http://pics.invalid/p/1.jpg";
    proxy.RouteTarget(pictureAddress, Reply::Page(kJpeg, "image/jpeg"));
    proxy.RouteTarget("http://pages.invalid/album", Reply::Page("<html>" + PictureElement(pictureAddress) + "</html>"));
    const std::string forms[] = {proxy.HostPort(), "http://" + proxy.HostPort() + "/"};
    int run = 0;
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        const ProgramRun result = Get(
            {"--proxy", form, "--new-folder=" + std::to_string(++run), "http://pages.invalid/album", folder_.string()});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_TRUE(fs::exists(folder_ / std::to_string(run) / "1.jpg"));
    }
    std::vector<ReceivedRequest> pictures;
    for (const ReceivedRequest& request : proxy.Requests()) {
        if (request.target == pictureAddress) pictures.push_back(request);
        if (request.target == "http://pages.invalid/album") {
            EXPECT_EQ(request.Header("Host"), "pages.invalid");
        }
    }
    ASSERT_EQ(pictures.size(), 2u);
    for (const ReceivedRequest& request : pictures) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.version, "HTTP/1.1");
        EXPECT_EQ(request.Header("Host"), "pics.invalid");
    }
}

// The pictures take a proxy of the environment, as the window's do (and
// the page with them); --no-proxy goes past it, and a later --proxy names
// another.
TEST_F(ArdelonGetTest, NoProxyGoesPastTheEnvironmentsProxy) {
    TestHttpServer environmentProxy;
    const std::string picture = Picture("1.jpg", kJpeg);
    environmentProxy.RouteTarget(picture, Reply::Page(kJpeg, "image/jpeg"));
    const std::string link = Album({picture});
    environmentProxy.RouteTarget(link, Reply::Page("<html>" + PictureElement(picture) + "</html>"));
    const auto picturesAtProxy = [&environmentProxy, &picture] {
        const std::vector<ReceivedRequest> all = environmentProxy.Requests();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(),
                                                 [&picture](const ReceivedRequest& r) { return r.target == picture; }));
    };
    RunOptions options;
    options.environment = {"http_proxy=http://" + environmentProxy.HostPort(), "no_proxy="};
    struct Case {
        std::vector<std::string> options;
        size_t atProxy;
    };
    const Case cases[] = {{{}, 1}, {{"--no-proxy"}, 0}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "environment" : c.options[0]);
        const size_t before = picturesAtProxy();
        const size_t directBefore = RequestsAt(server_, "/p/1.jpg").size();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--new-folder=" + std::to_string(++run), link, folder_.string()});
        const ProgramRun result = Get(args, options);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(picturesAtProxy() - before, c.atProxy);
        EXPECT_EQ(RequestsAt(server_, "/p/1.jpg").size() - directBefore, 1 - c.atProxy);
    }
}

// The page takes the environment's proxy as the pictures do, libcurl
// reading http_proxy and no_proxy for both (curl sends "GET
// http://127.0.0.1:PORT/album HTTP/1.1" to an http_proxy for the same link);
// --no-proxy, or no_proxy naming the host, sends both directly.
TEST_F(ArdelonGetTest, TheEnvironmentsProxyServesThePageAsThePictures) {
    TestHttpServer environmentProxy;
    const std::string picture = Picture("1.jpg", kJpeg);
    const std::string link = Album({picture});
    environmentProxy.RouteTarget(link, Reply::Page("<html>" + PictureElement(picture) + "</html>"));
    environmentProxy.RouteTarget(picture, Reply::Page(kJpeg, "image/jpeg"));
    struct Case {
        std::vector<std::string> options;
        std::string noProxy;
        size_t atProxy;  // of the page's request and the picture's
    };
    const Case cases[] = {{{}, "", 2}, {{"--no-proxy"}, "", 0}, {{}, "127.0.0.1", 0}, {{}, "other.test", 2}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(run) + " no_proxy=" + c.noProxy);
        RunOptions options;
        options.environment = {"http_proxy=http://" + environmentProxy.HostPort(), "no_proxy=" + c.noProxy};
        const size_t before = environmentProxy.RequestCount();
        const size_t pagesBefore = RequestsAt(server_, "/album").size();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--new-folder=" + std::to_string(++run), link, folder_.string()});
        const ProgramRun result = Get(args, options);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(environmentProxy.RequestCount() - before, c.atProxy);
        EXPECT_EQ(RequestsAt(server_, "/album").size() - pagesBefore, c.atProxy == 0 ? 1u : 0u);
        EXPECT_TRUE(fs::exists(folder_ / std::to_string(run) / "1.jpg"));
    }
}

// --limit-rate holds the page's request to the rate too, as curl
// --limit-rate holds one transfer: 4 MiB at 1 MiB a second, less what libcurl
// reads in one go before it looks at the rate (up to some 1.6 MB), takes a
// second and a half at least (only a lower bound, which load cannot break).
// libcurl's wait for the rate, longer than a --timeout of 1 s after such a
// read, is no silence of the server's.
TEST_F(ArdelonGetTest, LimitRateHoldsThePageToo) {
    const std::string picture = Picture("1.jpg", kJpeg);
    server_.Route("/album", Reply::Page("<html>" + PictureElement(picture) + std::string(4 << 20, ' ') + "</html>"));
    const std::vector<std::string> cases[] = {{"--limit-rate", "1M"}, {"--limit-rate", "1M", "--timeout", "1"}};
    int run = 0;
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(options.size());
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--new-folder=" + std::to_string(++run), server_.Url("/album"), folder_.string()});
        const Clock::time_point start = Clock::now();
        const ProgramRun result = Get(args);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_TRUE(fs::exists(folder_ / std::to_string(run) / "1.jpg"));
    }
}

// --wait holds between the starts of the page requests of a walk, as
// between pictures (lower bounds only).
TEST_F(ArdelonGetTest, WaitPausesBetweenThePageRequestsOfAWalkToo) {
    struct Started {
        std::mutex mutex;
        std::vector<Clock::time_point> times;
    };
    auto started = std::make_shared<Started>();
    auto noted = [started](Reply reply) {
        return [started, reply](const ReceivedRequest&) {
            std::lock_guard<std::mutex> lock(started->mutex);
            started->times.push_back(Clock::now());
            return reply;
        };
    };
    server_.Route("/walk/3", noted(Reply::Page("<html>" + PictureElement(Picture("1.jpg", kJpeg)) + "</html>")));
    server_.Route("/walk/2", noted(Reply::Page(R"(<html><a rel="next" href="/walk/3">3</a></html>)")));
    server_.Route("/walk/1", noted(Reply::Page(R"(<html><a rel="next" href="/walk/2">2</a></html>)")));
    const ProgramRun run =
        Get({"--wait", "1", "--next", "auto", "--pictures", server_.Url("/walk/1"), folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::lock_guard<std::mutex> lock(started->mutex);
    ASSERT_EQ(started->times.size(), 3u);
    for (size_t i = 1; i < started->times.size(); ++i) {
        EXPECT_GE(started->times[i] - started->times[i - 1], std::chrono::milliseconds(900)) << i;
    }
}

// A picture that stops coming (after part of its body, or before any answer)
// is broken off and fetched again; no bound on how long that took is asserted.
TEST_F(ArdelonGetTest, StalledPictureIsBrokenOffAndFetchedAgain) {
    Reply midBody = Reply::Page("0123456789abcdefghijklmnopqrstuvwxyz", "image/jpeg");
    midBody.stallAfter = 5;
    const Reply cases[] = {midBody, Reply::Stall()};
    int album = 0;
    for (const Reply& stall : cases) {
        SCOPED_TRACE(album);
        const std::string path = "/p/" + std::to_string(++album) + "/stalls.jpg";
        server_.Route(path, stall);
        const std::string link =
            Album({server_.Url(path), Picture("steady.jpg", kJpeg)}, "/album/" + std::to_string(album));
        const ProgramRun run =
            Get({"--timeout", "1", "--retries", "1", "--new-folder=" + std::to_string(album), link, folder_.string()});
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_EQ(RequestsAt(server_, path).size(), 2u);
        EXPECT_NE(run.err.find("no byte came for 1 s"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(2, 2));
        EXPECT_TRUE(fs::exists(folder_ / std::to_string(album) / "2.jpg"));
    }
}

// A --timeout given is also the page request's bound (its own is 30 s).
TEST_F(ArdelonGetTest, TimeoutGivenBoundsThePageRequestToo) {
    server_.Route("/album", Reply::Stall());
    const ProgramRun run = Get({"--timeout", "1", server_.Url("/album"), folder_.string()});
    EXPECT_EQ(run.exitStatus, 3) << run.err;
    EXPECT_NE(run.err.find("no response within the time-out of 1 s"), std::string::npos) << run.err;
}

// A loopback port where connections are never made: a listener that accepts
// none, its queue of one filled at once, so that the kernel drops every
// further attempt's SYN and a client waits until its own bound ends it.
class UnansweringPort {
public:
    UnansweringPort() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(listen(listener_, 0), 0);
        EXPECT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port_ = ntohs(address.sin_port);
        for (int& filler : fillers_) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)connect(filler, reinterpret_cast<sockaddr*>(&address), size);
        }
    }
    ~UnansweringPort() {
        for (int filler : fillers_) close(filler);
        close(listener_);
    }
    UnansweringPort(const UnansweringPort&) = delete;
    UnansweringPort& operator=(const UnansweringPort&) = delete;

    int Port() const { return port_; }

private:
    int listener_ = -1;
    int fillers_[3] = {-1, -1, -1};
    int port_ = 0;
};

// --connect-timeout bounds the page's connecting as the pictures': against a
// port that never lets a connection be made, each ends with the words curl
// 7.88.1 writes for it (`curl --connect-timeout 1` there said "Failed to
// connect to 127.0.0.1 port PORT after 1001 ms: Timeout was reached"; the
// pictures tell libcurl's words for the code alone), not after the page's
// own bound of 30 s for each phase.
TEST_F(ArdelonGetTest, ConnectTimeoutBoundsThePageAsThePictures) {
    struct Case {
        const char* unanswering;  // "page" or "picture"
        int exitStatus;           // no page (3), or a picture missing (1)
        bool named;               // the port is named in the words
    };
    const Case cases[] = {{"page", 3, true}, {"picture", 1, false}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unanswering);
        const UnansweringPort hole;
        const std::string there = "http://127.0.0.1:" + std::to_string(hole.Port());
        const std::string link = std::string(c.unanswering) == "page"
                                     ? there + "/album"
                                     : Album({there + "/1.jpg"}, "/album/" + std::to_string(run));
        const ProgramRun result = Get({"--connect-timeout", "1", "--retries", "0",
                                       "--new-folder=" + std::to_string(++run), link, folder_.string()});
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
        if (c.named) {
            const std::string words = "Failed to connect to 127.0.0.1 port " + std::to_string(hole.Port()) + " after ";
            EXPECT_NE(result.err.find(words), std::string::npos) << result.err;
        }
        EXPECT_NE(result.err.find("Timeout was reached"), std::string::npos) << result.err;
    }
}

// With --wait each picture request starts at least that long after the one
// before (only lower bounds, which a loaded machine cannot break).
TEST_F(ArdelonGetTest, WaitPausesBetweenTheStartsOfPictureRequests) {
    struct Started {
        std::mutex mutex;
        std::vector<Clock::time_point> times;
    };
    auto started = std::make_shared<Started>();
    std::vector<std::string> addresses;
    for (int i = 1; i <= 3; ++i) {
        const std::string path = "/p/" + std::to_string(i) + ".jpg";
        server_.Route(path, [started](const ReceivedRequest&) {
            std::lock_guard<std::mutex> lock(started->mutex);
            started->times.push_back(Clock::now());
            return Reply::Page(kJpeg, "image/jpeg");
        });
        addresses.push_back(server_.Url(path));
    }
    const std::string link = Album(addresses);
    struct Case {
        std::vector<std::string> options;
        std::chrono::milliseconds least;
    };
    // --random-wait's shortest pause is half the wait.
    const Case cases[] = {{{"--wait", "1"}, std::chrono::milliseconds(900)},
                          {{"--wait=1.2", "--random-wait"}, std::chrono::milliseconds(500)}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        {
            // The server's threads see the program's requests only through
            // sockets, which order nothing for the memory they share.
            std::lock_guard<std::mutex> lock(started->mutex);
            started->times.clear();
        }
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--new-folder=" + std::to_string(++run), link, folder_.string()});
        const ProgramRun result = Get(args);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        std::lock_guard<std::mutex> lock(started->mutex);
        ASSERT_EQ(started->times.size(), 3u);
        std::sort(started->times.begin(), started->times.end());
        for (size_t i = 1; i < started->times.size(); ++i) {
            EXPECT_GE(started->times[i] - started->times[i - 1], c.least) << i;
        }
    }
}

// --limit-rate holds the pictures in flight together to the rate, and a
// transfer held back and resumed loses no byte. Only a lower bound on the
// run's time, which load cannot break; the rate itself is measured in bench/.
TEST_F(ArdelonGetTest, LimitRateHoldsThePicturesTogetherToTheRate) {
    std::vector<std::string> bodies, addresses;
    for (int k = 1; k <= 4; ++k) {
        std::string body(24 * 1024, '\0');
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * (2 * k + 5) + i / 251);
        addresses.push_back(Picture(std::to_string(k) + ".jpg", body));
        bodies.push_back(std::move(body));
    }
    const std::string link = Album(addresses);
    const Clock::time_point start = Clock::now();
    const ProgramRun run = Get({"--limit-rate", "32K", link, folder_.string()});
    const Clock::duration took = Clock::now() - start;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // 96 KiB at 32 KiB a second, less one piece (at most a whole picture)
    // that may go ahead of the rate: 2.25 s at least.
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    for (int k = 1; k <= 4; ++k) {
        std::ifstream file(folder_ / (std::to_string(k) + ".jpg"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), bodies[k - 1]) << k;
    }
}

// A refused value ends the run before any request.
TEST_F(ArdelonGetTest, RefusedRequestOptionValuesExitWithUsage) {
    const std::string link = Album({Picture("1.jpg", kJpeg)});
    const std::vector<std::vector<std::string>> cases = {
        {"--timeout", "-1"},
        {"--timeout", "abc"},
        {"--timeout", "1."},
        {"--connect-timeout", "-5"},
        {"--connect-timeout=1s"},
        {"--wait", "-1"},
        {"--wait", "soon"},
        {"--limit-rate", "10X"},
        {"--limit-rate", "-1"},
        {"--limit-rate", "1.5M"},
        {"-H", "NoColon"},
        {"-H", ": no name"},
        {"-H", "X-A: 1\r\nX-B: 2"},
        {"-H", "X-A: 1\nX-B: 2"},
        {"-U", "agent\r\nX-B: 2"},
        {"--referer", "http://a.test/\rX-B: 2"},
        {"--proxy", "socks5://127.0.0.1:1080"},
        {"--proxy", "127.0.0.1:99999"},
        {"--proxy", "user:pw@127.0.0.1:8080"},
        {"--proxy", ""},
        // A header line that the page request cannot write in GBK.
        {"-H", "X-Name: \xf0\x9f\x98\x80"},
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(options.front() + " " + (options.size() > 1 ? options[1] : ""));
        std::vector<std::string> args = options;
        args.insert(args.end(), {link, folder_.string()});
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 2) << run.err;
        EXPECT_NE(run.err.find("ardelon-get: "), std::string::npos);
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
}

// A proxy refused for the user name and password it carries is named
// without them, so the refusal does not put the password on the screen.
TEST_F(ArdelonGetTest, RefusedProxyIsNamedWithoutItsPassword) {
    const std::string link = Album({Picture("1.jpg", kJpeg)});
    struct Case {
        std::string proxy;
        std::string shown;
    };
    const Case cases[] = {
        {"http://someone:s3cret@proxy.test:3128", "'http://proxy.test:3128' with a user name and password"},
        {"someone:s3cret@127.0.0.1:8080", "'127.0.0.1:8080' with a user name and password"},
        {"HTTP://someone:s3cret@h:99999/", "'HTTP://h:99999/' with a user name and password"},
        {"socks5://someone:s3cret@h:1080", "'socks5://h:1080' with a user name and password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proxy);
        const ProgramRun run = Get({"--proxy", c.proxy, link, folder_.string()});
        EXPECT_EQ(run.exitStatus, 2) << run.err;
        EXPECT_NE(run.err.find("takes an HTTP proxy as [http://]HOST[:PORT], not " + c.shown), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("someone"), std::string::npos) << run.err;
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
}

// The configuration file in $XDG_CONFIG_HOME: its options apply, the command
// line's win (and add to its -H lines), --no-config skips it, and a bad line
// is named with its number before anything is fetched.
TEST_F(ArdelonGetTest, ConfigurationFileGivesOptionsTheCommandLineOverrides) {
    const std::string picturePath = "/p/1.jpg";
    const std::string link = Album({Picture("1.jpg", kJpeg)});
    const fs::path file = ConfigHome() / "ardelon" / "ardelon-get.conf";
    fs::create_directories(file.parent_path());
    const std::string config =
        "# options for every run\n"
        "\n"
        "--user-agent   File Agent/1.0 (X11; a b)\n"
        "  --header=X-From: file\r\n"
        "--retries 3\n";
    struct Case {
        const char* what;
        std::string config;
        std::vector<std::string> options;
        int exitStatus;
        std::vector<std::string> pictureLines;
        std::vector<std::string> absentValues;  // text the picture request must not hold
        std::string error;
    };
    const std::string windowAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
    const Case cases[] = {
        {"the file's options", config, {}, 0, {"User-Agent: File Agent/1.0 (X11; a b)", "X-From: file"}, {}, ""},
        {"the command line wins and adds to -H",
         config,
         {"-U", "Line Agent", "-H", "X-Line: 1"},
         0,
         {"User-Agent: Line Agent", "X-From: file", "X-Line: 1"},
         {"File Agent"},
         ""},
        {"--no-config", config, {"--no-config"}, 0, {windowAgent}, {"File Agent", "X-From"}, ""},
        {"an unknown option",
         "--retries 1\n\n--bogus\n",
         {},
         2,
         {},
         {},
         "ardelon-get.conf:3: unknown option '--bogus'"},
        {"a bad value", "--retries=99\n", {}, 2, {}, {}, "ardelon-get.conf:1: option '--retries' takes"},
        {"a link",
         "# links do not go here\nhttp://127.0.0.1/album\n",
         {},
         2,
         {},
         {},
         "ardelon-get.conf:2: expected a long option"},
        {"a short option", "-c\n", {}, 2, {}, {}, "ardelon-get.conf:1: expected a long option"},
        {"a flag with a value",
         "--continue yes\n",
         {},
         2,
         {},
         {},
         "ardelon-get.conf:1: option '--continue' takes no value"},
        {"a NAME that is no sub-folder",
         "--new-folder=../out\n",
         {},
         2,
         {},
         {},
         "ardelon-get.conf:1: option '--new-folder' takes the NAME of one sub-folder of FOLDER"},
        {"--no-config in the file",
         "--no-config\n",
         {},
         2,
         {},
         {},
         "ardelon-get.conf:1: option '--no-config' has no place"},
        // A bad file is not read at all with --no-config.
        {"a bad file skipped", "--bogus\n", {"--no-config"}, 0, {windowAgent}, {}, ""},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.config;
        const size_t before = server_.RequestCount();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--new-folder=" + std::to_string(++run), link, folder_.string()});
        const ProgramRun result = Get(args);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
        if (!c.error.empty()) {
            EXPECT_NE(result.err.find(file.string() + ":"), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
            EXPECT_EQ(server_.RequestCount(), before);
            continue;
        }
        const std::vector<ReceivedRequest> pictures = RequestsAt(server_, picturePath);
        ASSERT_FALSE(pictures.empty());
        for (const std::string& line : c.pictureLines) EXPECT_TRUE(HasLine(pictures.back(), line)) << line;
        for (const std::string& text : c.absentValues) {
            EXPECT_EQ(pictures.back().Head().find(text), std::string::npos) << text;
        }
    }
}

// A configuration file that is no regular file, or too large to be one,
// ends the start in words before any request: a FIFO without a writer once
// hung it, a link to /dev/zero grew memory until the program was killed.
// The file named by --config is read as guardedly as the usual one.
TEST_F(ArdelonGetTest, ConfigurationFileThatIsNoPlainFileIsRefusedInWords) {
    const std::string link = Album({Picture("1.jpg", kJpeg)});
    const fs::path usual = ConfigHome() / "ardelon" / "ardelon-get.conf";
    fs::create_directories(usual.parent_path());
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string error;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, ": is not a regular file"},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         ": is not a regular file"},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, ": is a folder"},
        {"one line of 2 MiB",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary) << "--header=X-A: " << std::string(2 << 20, 'a');
         },
         ": is larger than 1 MiB, far beyond any configuration"},
        {"a line of 100 KiB",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary) << "--retries 1\n--header=X-A: " << std::string(100 << 10, 'a');
         },
         ":2: line too long"},
    };
    const fs::path named = temp_.path() / "named.conf";
    for (const fs::path& file : {usual, named}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(file.filename().string() + ", " + c.what);
            fs::remove_all(file);
            c.make(file);
            std::vector<std::string> args = {link, folder_.string()};
            if (file == named) args.insert(args.begin(), {"--config", named.string()});
            const ProgramRun run = Get(args);
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitStatus, 2) << run.err;
            EXPECT_EQ(run.err, "ardelon-get: " + file.string() + c.error + "\n");
        }
        fs::remove_all(file);
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
}

// Without $XDG_CONFIG_HOME the file is looked for in ~/.config.
TEST_F(ArdelonGetTest, ConfigurationFileInHomeWithoutXdgConfigHome) {
    const fs::path home = temp_.path() / "home";
    fs::create_directories(home / ".config" / "ardelon");
    std::ofstream(home / ".config" / "ardelon" / "ardelon-get.conf") << "--header X-Home: yes\n";
    const std::string link = Album({Picture("1.jpg", kJpeg)});
    RunOptions options;
    options.environment = {"XDG_CONFIG_HOME=", "HOME=" + home.string()};
    const ProgramRun run = Get({link, folder_.string()}, options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<ReceivedRequest> pictures = RequestsAt(server_, "/p/1.jpg");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(HasLine(pictures[0], "X-Home: yes")) << pictures[0].Head();
}

}  // namespace
}  // namespace ardelon::test

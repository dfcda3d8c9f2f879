// SPDX-License-Identifier: MIT
// ardelon-get run as a user runs it: the built program as a child process
// against the loopback server, judged by its files, its output and its exit
// status.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

std::string ToHex(size_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", number);
    return text;
}

// A loopback port on which nobody listens.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The dated folder name for `moment` in the 24-hour form, e.g. 2021年01月03日 09时05分07秒.
std::string DatedName(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[64];
    const char* format =
        "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5 "  // 年 月 日
        "%H\xe6\x97\xb6%M\xe5\x88\x86%S\xe7\xa7\x92";  // 时 分 秒
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// One picture large enough to arrive in many pieces.
const std::string kLarge = [] {
    std::string bytes(300 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 256);
    return bytes;
}();

TEST_F(ArdelonGetTest, StoresEveryPictureOfThePageUnderItsNumber) {
    const std::string first = Picture("a.jpg", kJpeg);
    const std::string link = Album({first, Picture("b.jpg", kLarge), Picture("c.png", "PNG"), first});

    const ProgramRun run = Get({link, folder_.string()});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, ExpectedOutput(4, 4));
    EXPECT_EQ(run.err, "");  // no progress display when standard error is no terminal
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kJpeg);
    EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), kLarge);
    EXPECT_EQ(ReadFileBytes(folder_ / "3.jpg"), "PNG");
    EXPECT_EQ(ReadFileBytes(folder_ / "4.jpg"), kJpeg);  // a repeated address is stored again
}

// A link whose host name is not ASCII: the page request goes out under the
// name's ASCII form (`python3 -c "print('中文.localhost'.encode('idna'))"`)
// although ardelon-get sets no locale and runs with LC_ALL=C. Names under
// "localhost" reach the loopback server without any name service.
TEST_F(ArdelonGetTest, InternationalHostNameIsRequestedInItsAsciiForm) {
    const std::string port = std::to_string(server_.Port());
    Picture("a.jpg", kJpeg);
    // The page, with no character set named, is read as GBK: the same name in GBK there.
    Album({"http://\xd6\xd0\xce\xc4.localhost:" + port + "/p/a.jpg"});
    const std::string link = "http://\xe4\xb8\xad\xe6\x96\x87.localhost:" + port + "/album";

    const ProgramRun run = Get({link, folder_.string()});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedOutput(1, 1));
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kJpeg);
    const std::vector<ReceivedRequest> requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target, "/album");
    EXPECT_EQ(requests.front().Header("Host"), "xn--fiq228c.localhost:" + std::to_string(server_.Port()));
    // The picture on that host too, its name not percent-encoded.
    EXPECT_EQ(requests.back().target, "/p/a.jpg");
    EXPECT_EQ(requests.back().Header("Host"), "xn--fiq228c.localhost:" + std::to_string(server_.Port()));
}

// --jobs sets how many pictures are in flight: with 1, the first picture's
// answer waits in vain for a second request; with 4, the second comes while
// the first is still being answered. Either way the files and the log keep
// the page's order.
TEST_F(ArdelonGetTest, JobsSetHowManyPicturesAreInFlight) {
    struct Case {
        const char* jobs;
        bool overlap;
    };
    for (const Case& c : {Case{"1", false}, Case{"4", true}}) {
        SCOPED_TRACE(c.jobs);
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool overlapped = false;
        // After what its handlers share, so that it ends their threads before that goes.
        TestHttpServer server;
        std::string html;
        for (int i = 1; i <= 4; ++i) {
            const std::string path = "/p/" + std::to_string(i) + ".jpg";
            server.Route(path, [&, i](const ReceivedRequest&) {
                std::unique_lock lock(mutex);
                ++started;
                changed.notify_all();
                // A bound for the one-at-a-time case, in which no second request comes.
                if (i == 1) overlapped = changed.wait_for(lock, std::chrono::seconds(1), [&] { return started > 1; });
                return Reply::Page("picture " + std::to_string(i), "image/jpeg");
            });
            html += PictureElement(server.Url(path));
        }
        server.Route("/album", Reply::Page(html));
        const fs::path folder = temp_.path() / (std::string("jobs") + c.jobs);
        fs::create_directory(folder);

        const ProgramRun run = Get({"--jobs", c.jobs, server.Url("/album"), folder.string()});

        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(4, 4));
        {
            std::lock_guard lock(mutex);  // the server's threads wrote it
            EXPECT_EQ(overlapped, c.overlap);
        }
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(ReadFileBytes(folder / (std::to_string(i) + ".jpg")), "picture " + std::to_string(i));
    }
}

// A picture held back by its server keeps none of the others in flight
// waiting: while the first waits, the next two come whole, each far more than
// the socket buffers hold, so only a client that reads them lets them end.
TEST_F(ArdelonGetTest, APictureHeldBackKeepsTheOthersInFlightGoing) {
    constexpr std::size_t kBig = 24u << 20;
    // Shared with the server's threads, which may still hold it when the test's body ends.
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        int whole = 0;
        bool othersCameFirst = false;
    };
    const auto progress = std::make_shared<Progress>();
    server_.Route("/p/held.jpg", [progress](const ReceivedRequest&) {
        std::unique_lock lock(progress->mutex);
        // A bound, should the others never end.
        progress->othersCameFirst =
            progress->changed.wait_for(lock, std::chrono::seconds(30), [&] { return progress->whole == 2; });
        return Reply::Page("held", "image/jpeg");
    });
    Reply big;
    big.headers = {"Content-Length: " + std::to_string(kBig)};
    big.stream = [progress](const Reply::Send& send, const Reply::Pause&) {
        const std::string piece(64 << 10, 'b');
        for (std::size_t sent = 0; sent < kBig; sent += piece.size())
            if (!send(piece)) return;
        std::lock_guard lock(progress->mutex);
        ++progress->whole;
        progress->changed.notify_all();
    };
    server_.Route("/p/big1.jpg", big);
    server_.Route("/p/big2.jpg", big);
    const std::string link =
        Album({server_.Url("/p/held.jpg"), server_.Url("/p/big1.jpg"), server_.Url("/p/big2.jpg")});

    const ProgramRun run = Get({link, folder_.string()});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    {
        std::lock_guard lock(progress->mutex);  // the server's threads wrote it
        EXPECT_TRUE(progress->othersCameFirst);
    }
    EXPECT_EQ(run.out, ExpectedOutput(3, 3));
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), "held");
    EXPECT_EQ(fs::file_size(folder_ / "2.jpg"), kBig);
    EXPECT_EQ(fs::file_size(folder_ / "3.jpg"), kBig);
}

TEST_F(ArdelonGetTest, PageWithoutPicturesEndsWellWithACountOfNought) {
    const std::string link = Album({});
    const ProgramRun run = Get({link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, ExpectedOutput(0, 0));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Entries(folder_).empty());
}

TEST_F(ArdelonGetTest, NewFolderTakesTheNameOrTheDateAndTime) {
    struct Case {
        const char* option;
        bool dated;
    };
    const Case cases[] = {
        {"--new-folder=\xe5\x90\x8d\xe5\xad\x97", false},
        {"--new-folder", true},
        {"--new-folder=", true},  // an empty name is no name: the dated default
    };
    const std::string link = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        fs::remove_all(folder_);
        fs::create_directory(folder_);

        const std::string earliest = DatedName(std::time(nullptr));
        const ProgramRun run = Get({c.option, link, folder_.string()});
        const std::string latest = DatedName(std::time(nullptr));

        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, ExpectedOutput(2, 2));
        EXPECT_EQ(run.err, "");
        const std::set<std::string> made = Entries(folder_);
        ASSERT_EQ(made.size(), 1u);
        const std::string name = *made.begin();
        if (c.dated) {
            // Same width throughout, so text order is time order.
            EXPECT_EQ(name.size(), earliest.size());
            EXPECT_GE(name, earliest);
            EXPECT_LE(name, latest);
        } else {
            EXPECT_EQ(name, kName);
        }
        EXPECT_EQ(Entries(folder_ / name), (std::set<std::string>{"1.jpg", "2.jpg"}));
        EXPECT_EQ(ReadFileBytes(folder_ / name / "1.jpg"), kJpeg);
        EXPECT_EQ(ReadFileBytes(folder_ / name / "2.jpg"), "BB");
    }
}

TEST_F(ArdelonGetTest, FolderThatIsNoUsableFolderStopsBeforeAnyRequest) {
    std::ofstream(temp_.path() / "file") << "x";
    const std::string file = (temp_.path() / "file").string();
    // A link can be turned to another folder while the run goes on.
    fs::create_symlink(folder_, temp_.path() / "link");
    const std::string link = (temp_.path() / "link").string();
    const std::string folders[] = {file, link, ""};

    const std::string album = Album({Picture("a.jpg", kJpeg)});
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const ProgramRun run = Get({album, folder});
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("'" + folder + "'"), std::string::npos) << run.err;
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(ArdelonGetTest, WrongUsageIsToldOnStandardError) {
    const std::string folder = folder_.string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"http://127.0.0.1/"},
        {"-g"},
        {"http://127.0.0.1/", folder, "--retries"},
        {"--jobs=", "http://127.0.0.1/", folder},
        // A prefix of two options (--new-folder, --next).
        {"--ne", "http://127.0.0.1/", folder},
        // SIZE: digits and at most one of K, M, G; at least one byte; no overflow.
        {"--max-filesize=", "http://127.0.0.1/", folder},
        {"--max-filesize=0", "http://127.0.0.1/", folder},
        {"--max-filesize=-5", "http://127.0.0.1/", folder},
        {"--max-filesize=1.5M", "http://127.0.0.1/", folder},
        {"--max-filesize=10X", "http://127.0.0.1/", folder},
        {"--max-filesize=10KK", "http://127.0.0.1/", folder},
        {"--max-filesize=M", "http://127.0.0.1/", folder},
        {"--max-filesize=18446744073709551616", "http://127.0.0.1/", folder},
        {"--max-filesize=17179869184G", "http://127.0.0.1/", folder},
        // N: 1 to 16, digits only.
        {"--jobs", "0", "http://127.0.0.1/", folder},
        {"--jobs", "17", "http://127.0.0.1/", folder},
        {"--jobs", "x", "http://127.0.0.1/", folder},
        {"--jobs=-1", "http://127.0.0.1/", folder},
        {"http://127.0.0.1/", folder, "--jobs"},
        // The words of --names, --ext and --album-name, exactly; --pad 0 to 9.
        {"--names", "numbers", "http://127.0.0.1/", folder},
        {"--names=Original", "http://127.0.0.1/", folder},
        {"--ext", "png", "http://127.0.0.1/", folder},
        {"--album-name", "", "http://127.0.0.1/", folder},
        {"--pad", "10", "http://127.0.0.1/", folder},
        {"--pad=-1", "http://127.0.0.1/", folder},
        {"http://127.0.0.1/", folder, "--download-archive"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("ardelon-get --help"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(Entries(folder_).empty());
}

TEST_F(ArdelonGetTest, HelpAndVersion) {
    const ProgramRun help = Get({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: ardelon-get [OPTION]... LINK [LINK]... FOLDER\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
    const ProgramRun version = Get({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "ardelon-get " ARDELON_VERSION "\n");
}

TEST_F(ArdelonGetTest, PageThatCannotBeFetchedEndsWithStatus3AndItsError) {
    struct Case {
        const char* what;
        std::string link;
        std::string error;  // expected on standard error, UTF-8
    };
    const std::string pictures = PictureElement(Picture("a.jpg", kJpeg));
    server_.Route("/gone", Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, pictures));
    server_.Route("/broken", Reply::Make("HTTP/1.1 500 Internal Server Error", {}, pictures));
    server_.Route("/loop", Reply::Redirect(server_.Url("/loop"), "HTTP/1.1 302 Found", pictures));
    server_.Route("/to-file", Reply::Redirect("file:///etc/passwd", "HTTP/1.1 302 Found", pictures));
    server_.Route("/to-ftp", Reply::Redirect("ftp://127.0.0.1/album", "HTTP/1.1 302 Found", pictures));
    server_.Route("/to-gopher", Reply::Redirect("gopher://127.0.0.1/album", "HTTP/1.1 302 Found", pictures));
    server_.Route("/to-data", Reply::Redirect("data:text/html," + pictures, "HTTP/1.1 302 Found", pictures));
    server_.Route("/huge-chunk", Reply::Raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                            "Transfer-Encoding: chunked\r\n\r\n"
                                            "1000000000000000000\r\n" +
                                            pictures));
    const Case cases[] = {
        {"nobody listens", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/album",
         // The words first, then the code and text: 711 发送请求失败!
         "the request could not be sent "
         "(711 \xe5\x8f\x91\xe9\x80\x81\xe8\xaf\xb7\xe6\xb1\x82\xe5\xa4\xb1\xe8\xb4\xa5!)"},
        {"404, pictures in its body", server_.Url("/gone"), "404 Not Found"},
        {"500", server_.Url("/broken"), "500 Internal Server Error"},
        {"redirect loop", server_.Url("/loop"), "more redirects than are followed"},
        {"redirect to file:", server_.Url("/to-file"), "redirected to an address that is not fetched"},
        {"redirect to ftp:", server_.Url("/to-ftp"), "redirected to an address that is not fetched"},
        {"redirect to gopher:", server_.Url("/to-gopher"), "redirected to an address that is not fetched"},
        {"redirect to data:", server_.Url("/to-data"), "redirected to an address that is not fetched"},
        // Named as a broken transfer before any body or as malformed chunks:
        // either way no page came.
        {"chunk size of 2^72 before any body", server_.Url("/huge-chunk"), "the page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = Get({c.link, folder_.string()});
        EXPECT_EQ(run.exitStatus, 3);
        EXPECT_NE(run.err.find("page '" + c.link + "': "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(Entries(folder_).empty());  // nothing is downloaded from a failed page
    }
}

TEST_F(ArdelonGetTest, PictureThatWentWrongIsNamedAndEndsWithStatus1) {
    struct Case {
        const char* what;
        Reply reply;               // for the second picture
        std::string stored;        // what 2.jpg then holds
        std::string problem;       // in its line on standard error
        bool unwritable = false;   // 2.jpg is a folder, so the file cannot be written
        bool unreachable = false;  // the address names a port nobody listens on
        bool noFile = false;       // nothing came, not even an answer: no 2.jpg is left
    };
    const std::string lost = "0123456789";
    Reply brokenOff = Reply::Make("HTTP/1.1 200 OK", {}, lost);
    brokenOff.closeAfter = 4;
    Case cases[] = {
        {"404 without a body", Reply::Make("HTTP/1.1 404 Not Found", {}, ""), "", "HTTP status 404"},
        {"404 with a body, stored as it came", Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"), "gone",
         "HTTP status 404"},
        {"no bytes", Reply::Make("HTTP/1.1 200 OK", {}, ""), "", "no bytes"},
        {"nobody listens", Reply::Page("unused"), "", "no bytes", false, true, true},
        {"broken off", brokenOff, "0123", "broken off"},
        {"cannot be written", Reply::Page("fine"), "", "could not write", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        if (c.unwritable) fs::create_directory(folder_ / "2.jpg");
        server_.Route("/p/second.jpg", c.reply);
        const std::string second = c.unreachable ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/p/second.jpg"
                                                 : server_.Url("/p/second.jpg");
        const std::string link = Album({Picture("a.jpg", kJpeg), second, Picture("c.jpg", "CC")});

        const ProgramRun run = Get({link, folder_.string()});

        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, ExpectedOutput(3, 3));  // every picture gets its log line
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;  // only the second picture is named
        EXPECT_NE(lines[0].find("picture 2 " + second), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
        EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kJpeg);
        EXPECT_EQ(ReadFileBytes(folder_ / "3.jpg"), "CC");
        if (c.unwritable) {
            EXPECT_TRUE(fs::is_directory(folder_ / "2.jpg"));
        } else if (c.noFile) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "2.jpg")));
        } else {
            ASSERT_TRUE(fs::is_regular_file(folder_ / "2.jpg"));
            EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), c.stored);
        }
    }
}

// A full disk (writes into FOLDER fail with ENOSPC) fails every picture and
// loses nothing: the earlier file stays as it was. One line names the full
// disk instead of a line per picture.
TEST_F(ArdelonGetTest, AFullDiskIsNamedOnceAndLosesNothing) {
    std::ofstream(folder_ / "2.jpg", std::ios::binary) << "earlier";
    const std::string link =
        Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB"), Picture("c.jpg", "CC"), Picture("d.jpg", "DD")});
    RunOptions options;
    options.environment = PreloadEnvironment(ARDELON_FULL_DISK_WRITES);
    options.environment.push_back("ARDELON_TEST_FULL_FOLDER=" + fs::canonical(folder_).string());
    const ProgramRun run = Get({"--jobs", "4", link, folder_.string()}, options);

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, ExpectedOutput(4, 4));
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("no space left on the device holding " + folder_.string()), std::string::npos) << lines[0];
    EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), "earlier");
    for (const char* name : {"1.jpg", "3.jpg", "4.jpg"}) EXPECT_FALSE(fs::exists(folder_ / name)) << name;
}

// What a page puts in an address reaches the terminal only as plain text:
// no credential of a link, no escape sequence that retitles or clears it.
TEST_F(ArdelonGetTest, ProblemLinesShowNeitherCredentialsNorControlCharacters) {
    const std::string hostPort = server_.Url("").substr(std::string("http://").size());
    const std::string picture = "http://user:secret@" + hostPort + "/missing\x1b]0;owned\x07.jpg";
    const std::string link = Album({picture});
    const ProgramRun run = Get({link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    // Named as it went on the wire: the control characters percent-encoded.
    EXPECT_NE(run.err.find("picture 1 http://" + hostPort + "/missing%1B]0;owned%07.jpg"), std::string::npos)
        << run.err;

    const ProgramRun page =
        Get({"http://user:secret@127.0.0.1:" + std::to_string(ClosedPort()) + "/", folder_.string()});
    EXPECT_EQ(page.exitStatus, 3);
    EXPECT_EQ(page.err.find("secret"), std::string::npos) << page.err;
}

// Every message that names a link shows it without the user name and
// password it carries (as ShownAddress writes it), the host and path kept: a
// password on a command line must not end up in a log or on a shared screen.
TEST_F(ArdelonGetTest, MessagesNameLinksWithoutTheirPassword) {
    const std::string password = "s3cret-pw";
    const auto withCredentials = [&](const std::string& url, const std::string& secret) {
        return "http://someone:" + secret + "@" + url.substr(std::string("http://").size());
    };
    server_.Route("/gone", Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, ""));
    const std::string missingPicture = server_.Url("/p/missing.jpg");
    const std::string album = Album({withCredentials(missingPicture, password)});
    const std::string emoji = "\xf0\x9f\x98\x80";  // 😀: outside GBK, shown as it is
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string shown;  // on standard error
        std::string secret;
    };
    const Case cases[] = {
        {"a link outside GBK whose page did not come",
         {withCredentials(server_.Url("/" + emoji), password), folder_.string()},
         3,
         "page '" + server_.Url("/" + emoji) + "': 404 Not Found",
         password},
        {"a password outside GBK",
         {withCredentials(server_.Url("/album"), "pw" + emoji), folder_.string()},
         1,
         "picture 1 " + missingPicture,
         "pw" + emoji},
        {"a page that did not come",
         {withCredentials(server_.Url("/gone"), password), folder_.string()},
         3,
         "page '" + server_.Url("/gone") + "': 404 Not Found",
         password},
        {"a page that did not come, with -g",
         {"-g", withCredentials(server_.Url("/gone"), password)},
         3,
         "page '" + server_.Url("/gone") + "': 404 Not Found",
         password},
        {"a picture that did not come", {album, folder_.string()}, 1, "picture 1 " + missingPicture, password},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = Get(c.args);
        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(c.secret), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find(c.secret), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("someone"), std::string::npos) << run.err;
    }
}

// A page that came only in part is still analysed and what was found in it
// saved, but the user is warned what happened and the status says so: a
// script must not take a partial album for the whole one.
TEST_F(ArdelonGetTest, PageThatCameIncompleteIsSavedWithAWarningAndStatus4) {
    struct Case {
        const char* what;
        Reply reply;
        std::string warning;  // names what happened
    };
    const std::string first = PictureElement(Picture("a.jpg", kJpeg));
    const std::string second = PictureElement(Picture("b.jpg", "BB"));
    const std::string page = "<html>\n" + first + second;  // the rest never comes

    Reply cut = Reply::Make("HTTP/1.1 200 OK", {"Content-Type: text/html"}, page + std::string(5000, ' '));
    cut.closeAfter = page.size();
    Reply stalled = Reply::Make("HTTP/1.1 200 OK", {"Content-Type: text/html"}, page + std::string(5000, ' '));
    stalled.stallAfter = page.size();
    Reply badChunks = Reply::Raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                 ToHex(page.size()) + "\r\n" + page + "\r\nzz-not-a-size\r\n" + second + "\r\n");
    Case cases[] = {
        {"cut short of its Content-Length", cut, "the page ended before the length it announced"},
        {"broken chunking", badChunks, "chunked"},
        // The page request waits its whole time-out (30 seconds) here.
        {"stalled mid-body past the time-out", stalled, "within the time-out"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        server_.Route("/partial", c.reply);
        const std::string link = server_.Url("/partial");

        const ProgramRun run = Get({link, folder_.string()});

        EXPECT_EQ(run.exitStatus, 4);
        EXPECT_EQ(run.out, ExpectedOutput(2, 2));
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("page '" + link + "' came incomplete"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kJpeg);
        EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), "BB");
    }
}

// A reason phrase is the server's own text: escape sequences in it that
// would retitle the terminal, clear it or change its colours arrive as
// visible \xNN, and the rest of the phrase is shown as sent.
TEST_F(ArdelonGetTest, ServerTextReachesTheTerminalWithControlCharactersEscaped) {
    const std::string phrase =
        "Gone\x1b]0;owned\x07\x1b[2J\x1b[31mred\r\x9b"
        "1m";
    server_.Route("/album", Reply::Make("HTTP/1.1 404 " + phrase, {"Content-Type: text/html"}, ""));

    const ProgramRun run = Get({server_.Url("/album"), folder_.string()});

    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    // The reason phrase is read as GBK, so its lone 0x9B byte is no C1 control
    // in UTF-8 on the terminal; whatever it becomes, no raw CSI byte goes out.
    EXPECT_EQ(run.err.find("\xc2\x9b"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("404 Gone\\x1B]0;owned\\x07\\x1B[2J\\x1B[31mred\\x0D"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}

// A new folder that cannot be made is told once, before any picture is
// fetched, instead of a failed write per picture; a name that names an
// existing folder still stores into it.
TEST_F(ArdelonGetTest, NewFolderThatCannotBeMadeStopsBeforeAnyPicture) {
    struct Case {
        const char* what;
        std::string name;
        std::string reason;         // in the message
        bool rootBypasses = false;  // the superuser may write anyway
        std::string inFolder;       // FOLDER's sub-folder given as FOLDER; "": FOLDER itself
    };
    std::ofstream(folder_ / "taken") << "a file";
    const Case cases[] = {
        {"name too long for the file system", std::string(300, 'n'), "too long", false, ""},
        {"a file has that name", "taken", "File exists", false, ""},
        {"no permission", "sub", "Permission denied", true, "locked"},
    };
    fs::create_directory(folder_ / "locked");
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string link = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootBypasses && ::geteuid() == 0) continue;  // no folder is closed to root
        const size_t requestsBefore = server_.RequestCount();

        const ProgramRun run = Get({"--new-folder=" + c.name, link, (folder_ / c.inFolder).string()});

        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("cannot make the folder"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(server_.RequestCount(), requestsBefore + 1);  // the page only
        EXPECT_EQ(Entries(folder_), (std::set<std::string>{"locked", "taken"}));
    }
    fs::permissions(folder_ / "locked", fs::perms::owner_all);

    fs::create_directory(folder_ / kName);
    std::ofstream(folder_ / kName / "keep.txt") << "kept";
    const ProgramRun existing = Get({"--new-folder=" + kName, link, folder_.string()});
    EXPECT_EQ(existing.exitStatus, 0) << existing.err;
    EXPECT_EQ(Entries(folder_ / kName), (std::set<std::string>{"1.jpg", "2.jpg", "keep.txt"}));
    EXPECT_EQ(ReadFileBytes(folder_ / kName / "2.jpg"), "BB");
}

// The help promises a sub-folder of FOLDER: a NAME that would make the folder
// elsewhere ("..", "../x"; "a/b" inside another) or none at all (".") is
// refused as wrong usage before any request, and nothing is made anywhere.
TEST_F(ArdelonGetTest, NewFolderNameThatIsNoSubFolderIsRefusedBeforeAnyRequest) {
    const std::string link = Album({Picture("a.jpg", kJpeg)});
    fs::create_directory(folder_ / "inner");
    const std::set<std::string> around = Entries(temp_.path());
    for (const std::string name : {".", "..", "../escape", "../../l1", "inner/sub", "/tmp/x", "sub/", "./x"}) {
        SCOPED_TRACE(name);
        const ProgramRun run = Get({"--new-folder=" + name, link, folder_.string()});
        EXPECT_EQ(run.exitStatus, 2) << run.err;
        EXPECT_NE(run.err.find("ardelon-get: option '--new-folder' takes the NAME of one sub-folder of FOLDER"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Entries(folder_), (std::set<std::string>{"inner"}));
        EXPECT_TRUE(fs::is_empty(folder_ / "inner"));
        EXPECT_EQ(Entries(temp_.path()), around);
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
}

// `ardelon-get ... | head -1`: the reader goes after the first line. The
// program must not die of SIGPIPE in the middle of a picture; the picture it
// was storing is whole, no further one is fetched, and it says so once and
// ends with a failing status.
TEST_F(ArdelonGetTest, ClosedStandardOutputEndsTheRunCleanlyWithStatus5) {
    std::promise<void> closed;
    std::shared_future<void> outputGone = closed.get_future().share();
    // The first picture is answered only once the log's reader has gone, so
    // its log line is the write that finds the pipe closed.
    server_.Route("/p/first.jpg", [outputGone](const ReceivedRequest&) {
        outputGone.wait_for(std::chrono::seconds(20));
        return Reply::Page(kLarge, "image/jpeg");
    });
    const std::string link = Album({server_.Url("/p/first.jpg"), Picture("b.jpg", "BB"), Picture("c.jpg", "CC")});
    RunOptions headOne;
    headOne.closeOutputAfterFirstLine = true;
    headOne.outputClosed = [&closed] { closed.set_value(); };

    const ProgramRun run = Get({link, folder_.string()}, headOne);

    EXPECT_EQ(run.exitStatus, 5);  // not -1: no death by a signal
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), kFound + "\n");
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("standard output"), std::string::npos) << lines[0];
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg"}));
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), kLarge);
}

// Standard output on a full device: the log cannot be written from its first
// line on, so no picture is fetched, and the failure is told once.
TEST_F(ArdelonGetTest, StandardOutputOnAFullDeviceFetchesNothingAndEndsWithStatus5) {
    const std::string link = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB")});
    RunOptions full;
    full.stdoutFile = "/dev/full";

    const ProgramRun run = Get({link, folder_.string()}, full);

    EXPECT_EQ(run.exitStatus, 5);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("standard output (No space left on device)"), std::string::npos) << lines[0];
    EXPECT_EQ(server_.RequestCount(), 1u);  // the page only
    EXPECT_TRUE(Entries(folder_).empty());
}

TEST_F(ArdelonGetTest, ProgressIsDrawnInPlaceOnATerminalAndClearedAtTheEnd) {
    const std::string link = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB")});
    RunOptions onTerminal;
    onTerminal.stderrTerminal = true;

    const ProgramRun run = Get({link, folder_.string()}, onTerminal);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, ExpectedOutput(2, 2));  // standard output is unchanged by it
    const std::string redraw = "\r\x1b[K";
    // The progress line, then once it is cleared the summary line.
    const std::string summary = "ardelon-get: 2 of 2 pictures stored, 0 failed, 20 B in ";
    const std::size_t summaryAt = run.err.find(summary);
    ASSERT_NE(summaryAt, std::string::npos) << run.err;
    const std::string progress = run.err.substr(0, summaryAt);
    EXPECT_NE(progress.find(redraw + "2/2 pictures, 20 B"), std::string::npos) << run.err;
    EXPECT_EQ(progress.find('\n'), std::string::npos) << run.err;  // one line, redrawn in place
    ASSERT_GE(progress.size(), redraw.size());
    EXPECT_EQ(progress.substr(progress.size() - redraw.size()), redraw);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // the summary is the one line that ends
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// ardelon-get's file names (--names, --pad, --ext), album folders after the
// page's title (--album-name title) and the download archive: the built
// program as a child process against the loopback server. Every expected
// name is written out by hand; the decoded names follow Python's
// urllib.parse.unquote, the GBK bytes of 名字 `printf 名字 | iconv -t GBK`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// Every file of `folder` with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : Entries(folder)) files[name] = ReadFileBytes(folder / name);
    return files;
}

const std::string kPng("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDRpng!", 20);
const std::string kGif = "GIF89a\x01\x00\x01\x00gif!";
const std::string kWebp("RIFF\x0C\x00\x00\x00WEBPVP8 webp", 20);
const std::string kAvif(
    "\x00\x00\x00\x18"
    "ftypavif\x00\x00\x00\x00"
    "avif",
    20);

// A picture answered with `headers` (Content-Type, or none) and `body`.
Reply Answer(const std::vector<std::string>& headers, const std::string& body) {
    return Reply::Make("HTTP/1.1 200 OK", headers, body);
}

TEST_F(ArdelonGetTest, NamesFollowNamesPadAndExt) {
    struct Served {
        std::string path;  // as the page writes it, and as the request carries it
        Reply reply;
    };
    const std::string jpegType = "Content-Type: image/jpeg";
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<Served> pictures;
        std::map<std::string, std::string> files;
    };
    const std::vector<Case> cases = {
        {"numbers, the default",
         {},
         {{"/p/x.png", Answer({"Content-Type: image/png"}, kPng)}, {"/p/y", Answer({jpegType}, "Y")}},
         {{"1.jpg", kPng}, {"2.jpg", "Y"}}},
        {"padded numbers",
         {"--pad", "3"},
         {{"/p/a", Answer({jpegType}, "A")}, {"/p/b", Answer({jpegType}, "B")}},
         {{"001.jpg", "A"}, {"002.jpg", "B"}}},
        {"original names: clashes, unsafe and empty segments, Chinese names",
         {"--names", "original"},
         {
             {"/p/cat.jpg", Answer({jpegType}, "cat1")},
             {"/p/sub/cat.jpg", Answer({jpegType}, "cat2")},
             {"/p/cat.PNG", Answer({jpegType}, "cat3")},
             // 名字.gif and 图片 (no extension of a picture), percent-encoded UTF-8
             {"/p/%E5%90%8D%E5%AD%97.gif", Answer({jpegType}, "name")},
             {"/p/%E5%9B%BE%E7%89%87", Answer({jpegType}, "pic")},
             // an encoded "/" and "..", a control character, a hidden name (the
             // leading "." of each made "_")
             {"/p/..%2F..%2Fevil.jpg", Answer({jpegType}, "evil")},
             {"/p/a%0Ab%09c.jpg", Answer({jpegType}, "ctl")},
             {"/p/.hidden.webp", Answer({jpegType}, "hid")},
             // nothing usable: the number
             {"/p/", Answer({jpegType}, "nine")},
             {"/p/.jpg", Answer({jpegType}, "ten")},
             // a query is no part of the name
             {"/p/show.php?id=11", Answer({jpegType}, "eleven")},
         },
         {{"cat.jpg", "cat1"},
          {"cat-2.jpg", "cat2"},
          {"cat-3.PNG", "cat3"},
          {"\xe5\x90\x8d\xe5\xad\x97.gif", "name"},
          {"\xe5\x9b\xbe\xe7\x89\x87.jpg", "pic"},
          {"_._.._evil.jpg", "evil"},
          {"a_b_c.jpg", "ctl"},
          {"_hidden.webp", "hid"},
          {"9.jpg", "nine"},
          {"10.jpg", "ten"},
          {"show.php.jpg", "eleven"}}},
        {"extension from the answer: Content-Type, else the first bytes, else .jpg",
         {"--ext", "auto"},
         {
             {"/p/1", Answer({"Content-Type: image/png"}, "not really a png")},
             {"/p/2", Answer({}, kGif)},
             {"/p/3", Answer({"Content-Type: application/octet-stream"}, kWebp)},
             {"/p/4", Answer({"Content-Type: image/avif; charset=binary"}, "A")},
             {"/p/5", Answer({"Content-Type: text/plain"}, kAvif)},
             {"/p/6", Answer({"Content-Type: IMAGE/WEBP"}, "W")},
             {"/p/7", Answer({}, kJpeg)},
             {"/p/8", Answer({"Content-Type: text/plain"}, "neither")},
         },
         {{"1.png", "not really a png"},
          {"2.gif", kGif},
          {"3.webp", kWebp},
          {"4.avif", "A"},
          {"5.avif", kAvif},
          {"6.webp", "W"},
          {"7.jpg", kJpeg},
          {"8.jpg", "neither"}}},
        {"original names with the answer's extension",
         {"--names", "original", "--ext", "auto", "--pad", "2"},
         {{"/p/photo.jpeg", Answer({"Content-Type: image/png"}, kPng)},
          {"/p/photo.gif", Answer({}, kGif)},
          {"/p/", Answer({}, kWebp)}},
         {{"photo.png", kPng}, {"photo-2.gif", kGif}, {"03.webp", kWebp}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = temp_.path() / (std::string("case ") + std::to_string(&c - cases.data()));
        fs::create_directory(folder);
        TestHttpServer server;
        std::vector<std::string> addresses;
        for (const Served& picture : c.pictures) {
            const std::string path = picture.path.substr(0, picture.path.find('?'));
            server.Route(path, picture.reply);
            addresses.push_back(server.Url(picture.path));
        }
        std::string html;
        for (const std::string& address : addresses) html += PictureElement(address);
        server.Route("/album", Reply::Page(html));
        std::vector<std::string> args = c.options;
        args.push_back(server.Url("/album"));
        args.push_back(folder.string());
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(static_cast<int>(c.pictures.size()), static_cast<int>(c.pictures.size())));
        EXPECT_EQ(Files(folder), c.files);
    }
}

// With --ext auto, -c finds the earlier file under any known extension of
// the picture's name and continues it under that name.
TEST_F(ArdelonGetTest, ContinueWithTheAnswersExtensionFindsTheEarlierFile) {
    const std::string whole = kPng + "and the rest";
    server_.Route("/p/1", [&whole](const ReceivedRequest& request) {
        const std::string range = request.Header("Range");
        if (range != "bytes=" + std::to_string(kPng.size()) + "-") return Answer({"Content-Type: image/png"}, whole);
        return Reply::Make(
            "HTTP/1.1 206 Partial Content",
            {"Content-Type: image/png", "Content-Range: bytes " + std::to_string(kPng.size()) + "-" +
                                            std::to_string(whole.size() - 1) + "/" + std::to_string(whole.size())},
            whole.substr(kPng.size()));
    });
    server_.Route("/p/2", Answer({"Content-Type: image/gif"}, kGif));
    WriteFileBytes(folder_ / "1.png", kPng);
    WriteFileBytes(folder_ / "2.txt", "not a picture's name");

    const ProgramRun run =
        Get({"-c", "--ext", "auto", Album({server_.Url("/p/1"), server_.Url("/p/2")}), folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::map<std::string, std::string> expected = {
        {"1.png", whole}, {"2.gif", kGif}, {"2.txt", "not a picture's name"}};
    EXPECT_EQ(Files(folder_), expected);
    // Pictures are fetched several at once: in any order.
    std::set<std::string> ranges;
    for (const ReceivedRequest& request : server_.Requests()) {
        if (request.path.rfind("/p/", 0) == 0) ranges.insert(request.path + " " + request.Header("Range"));
    }
    EXPECT_EQ(ranges, (std::set<std::string>{"/p/1 bytes=20-", "/p/2 "}));
}

// With --ext auto, -nc keeps a file of any known extension of the picture's
// name and fetches nothing for it.
TEST_F(ArdelonGetTest, NoClobberWithTheAnswersExtensionKeepsAFileOfAnyKnownExtension) {
    server_.Route("/p/1", Answer({"Content-Type: image/png"}, kPng));
    server_.Route("/p/2", Answer({"Content-Type: image/gif"}, kGif));
    WriteFileBytes(folder_ / "1.webp", "earlier");
    const ProgramRun run =
        Get({"-nc", "--ext", "auto", Album({server_.Url("/p/1"), server_.Url("/p/2")}), folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::map<std::string, std::string> expected = {{"1.webp", "earlier"}, {"2.gif", kGif}};
    EXPECT_EQ(Files(folder_), expected);
    std::set<std::string> fetched;
    for (const ReceivedRequest& request : server_.Requests()) fetched.insert(request.path);
    EXPECT_EQ(fetched, (std::set<std::string>{"/album", "/p/2"}));
}

// The folders of several albums, and the --new-folder folder of one, after
// the pages' titles.
TEST_F(ArdelonGetTest, AlbumNameTitleNamesFoldersAfterThePagesTitles) {
    const std::string picture = Picture("a.jpg", kJpeg);
    const auto page = [&](const std::string& path, const std::string& head) {
        server_.Route(
            path, Reply::Page("<html><head>" + head + "</head><body>" + PictureElement(picture) + "</body></html>"));
        return server_.Url(path);
    };
    const std::vector<std::string> links = {
        page("/one", "<title>\n  Cats &amp; Dogs:\t2024/05  </title>"),
        page("/two", "<title>Cats &amp; Dogs: 2024/05</title>"),  // the same title
        page("/three", ""),                                       // none: the link's name
        page("/four",
             "<script>var t = '<title>no</title>';</script><!-- <title>nor</title> --><title>.hidden "
             "\xc3\xfb\xd7\xd6</title><title>second</title>"),
        page("/five", "<title> \t </title>"),  // nothing usable: the link's name
    };
    std::vector<std::string> args = {"--album-name", "title"};
    args.insert(args.end(), links.begin(), links.end());
    args.push_back(folder_.string());
    const ProgramRun run = Get(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> names = {"Cats & Dogs_ 2024_05", "Cats & Dogs_ 2024_05-2", "127.0.0.1_three",
                                            "_hidden \xe5\x90\x8d\xe5\xad\x97", "127.0.0.1_five"};
    std::string expectedOut;
    for (size_t k = 0; k < names.size(); ++k) {
        expectedOut += (k == 0 ? "==> " : "\n==> ") + (folder_ / names[k]).string() + " <==\n" + ExpectedOutput(1, 1);
    }
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(Entries(folder_), std::set<std::string>(names.begin(), names.end()));
    for (const std::string& name : names) EXPECT_EQ(ReadFileBytes(folder_ / name / "1.jpg"), kJpeg) << name;

    const fs::path single = temp_.path() / "single";
    fs::create_directory(single);
    const ProgramRun one = Get({"--album-name", "title", "--new-folder", links[1], single.string()});
    EXPECT_EQ(one.exitStatus, 0) << one.err;
    EXPECT_EQ(Entries(single), (std::set<std::string>{"Cats & Dogs_ 2024_05"}));
}

}  // namespace
}  // namespace ardelon::test

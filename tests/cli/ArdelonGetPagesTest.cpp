// SPDX-License-Identifier: MIT
// ardelon-get's other ways of finding the pictures (--pattern, --pictures)
// and the pages that follow an album page (--next, --pages): pages of common
// gallery markup from the loopback server, each with the addresses a browser
// would load from it written out by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// How often the server was asked for `path`.
int RequestsFor(const TestHttpServer& server, const std::string& path) {
    // Counts exact matches on the path over all requests the server has recorded so far, so 0
    // means the page was never asked for and 1 that it was not fetched again.
    int count = 0;
    for (const ReceivedRequest& request : server.Requests()) count += request.path == path ? 1 : 0;
    return count;
}

class ArdelonGetPagesTest : public ArdelonGetTest {
protected:
    // Has no trailing slash, so expected addresses are built by appending a path that begins with
    // one, as in Origin() + "/media/cover.jpg".
    std::string Origin() const { return server_.Url(""); }
};

TEST_F(ArdelonGetPagesTest, PicturesOfABlogGalleryAfterARedirect) {
    // The link redirects; relative addresses are read against where the page
    // really is, /blog/2024/gallery.html.
    server_.Route("/start", Reply::Redirect("/blog/2024/gallery.html"));
    server_.Route("/blog/2024/gallery.html", Reply::Page(R"re(<!DOCTYPE html><html><head><title>Trip</title>
<meta property="og:image" content="/media/cover.jpg">
<script>var pics = ["/media/script-1.jpg"]; document.write('<img src="/media/script-2.jpg">');</script>
<style>.hero { background: url("/media/style.jpg"); }</style>
</head><body>
<!-- <img src="/media/comment.jpg"> -->
<div class="gallery">
  <a href="full/one.JPG"><img src="thumbs/one.jpg" width="150"></a>
  <a href="../2024/full/two.jpeg?v=2"><img src="thumbs/two.jpg" srcset="thumbs/two@2x.jpg 2x"></a>
  <a href="/blog/2024/post-3.html"><img src="thumbs/three.jpg"></a>
  <img class="lazy" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" data-src="lazy/four.jpg">
  <img src="/img/blank.gif" data-srcset="lazy/five-640.jpg 640w, lazy/five-1920.jpg 1920w">
  <img src="six.jpg" srcset="six-480.jpg 480w, six-1200.jpg 1200w, six-800.jpg 800w">
  <img src="seven.jpg" srcset="seven.jpg 1x, seven-3x.jpg 3x, seven-2x.jpg 2x">
  <picture>
    <source type="image/webp" srcset="eight-800.webp 800w, eight-1600.webp 1600w">
    <source srcset="eight-1200.jpg 1200w"><img src="eight.jpg">
  </picture>
  <img src="//127.0.0.1:)re" + server_.HostPort().substr(10) +
                                                         R"re(/cdn/nine.png">
  <img src="thumbs/one.jpg" alt="the first again, elsewhere on the page">
  <a href="full/one.JPG"><img src="thumbs/one-small.jpg"></a>
</div></body></html>)re"));
    // With -g the addresses are printed and no folder is given, so none of the pictures needs a
    // route on the server.
    const ProgramRun run = Get({"-g", "--pictures", server_.Url("/start")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The base is the folder of the redirect's target. Read against /start, "six-1200.jpg" would
    // come out at the root instead.
    const std::string page = Origin() + "/blog/2024/";
    // Order is that of first appearance. A link to a picture replaces its thumbnail, but
    // post-3.html is no picture, so thumbs/three.jpg stays. The largest srcset candidate wins
    // wherever it stands: 1200w sits between 480w and 800w, and 1600w beats the 1200w of the other
    // source. thumbs/one.jpg comes last because its first use gave way to full/one.JPG; the second
    // link to full/one.JPG adds nothing. Addresses in the script, the style and the comment do not
    // count.
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  Origin() + "/media/cover.jpg",
                                  page + "full/one.JPG",
                                  page + "full/two.jpeg?v=2",
                                  page + "thumbs/three.jpg",
                                  page + "lazy/four.jpg",
                                  page + "lazy/five-1920.jpg",
                                  page + "six-1200.jpg",
                                  page + "seven-3x.jpg",
                                  page + "eight-1600.webp",
                                  Origin() + "/cdn/nine.png",
                                  page + "thumbs/one.jpg",
                              }));
}

TEST_F(ArdelonGetPagesTest, BaseHrefAndAUsersPattern) {
    // The "re" delimiter is needed here: void(0)" contains a parenthesis followed by a quote,
    // which would end a plain raw string early.
    server_.Route("/a/page.html", Reply::Page(R"re(<html><head><base href="/pictures/set/"></head><body>
<div data-full="1.jpg"></div><div data-full="../2.jpg"></div><div data-full="//h.test/3.jpg"></div>
<div data-full="https://h.test/4.jpg"></div><div data-full="javascript:void(0)"></div>
<img src="ignored.jpg"></body></html>)re"));
    // The group named url marks which part of each match is the address; the text around it only
    // locates it.
    const ProgramRun run = Get({"-g", "--pattern", R"re(data-full="(?<url>[^"]*)")re", server_.Url("/a/page.html")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The base element, not the page's own folder /a/, anchors relative addresses: "../2.jpg"
    // climbs from /pictures/set/ to /pictures/2.jpg. "//h.test/3.jpg" takes the page's http. The
    // javascript: value matches the pattern but yields no address, and the img is left out because
    // the pattern alone decides.
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{Origin() + "/pictures/set/1.jpg", Origin() + "/pictures/2.jpg",
                                                        "http://h.test/3.jpg", "https://h.test/4.jpg"}));
}

TEST_F(ArdelonGetPagesTest, TwoPagesJoinedByNextAreNumberedOnAndALoopEnds) {
    // Absolute and relative addresses alike; b.jpg is on both pages and
    // counts once.
    const std::string a = Picture("a.jpg", "AAAA"), d = Picture("d.jpg", "DDDD");
    // The returned addresses are dropped because the pages name these two by path, /p/b.jpg and
    // /p/c.jpg, while a and d are written in full.
    Picture("b.jpg", "BBBB");
    Picture("c.jpg", "CCCC");
    server_.Route("/g/1.html", Reply::Page("<html><head><link rel=\"next\" href=\"2.html\"></head><body><img src=\"" +
                                           a + "\"><img src=\"/p/b.jpg\"></body></html>"));
    // The second page leads back to the first: the walk ends there.
    server_.Route("/g/2.html", Reply::Page("<body><img src=\"/p/c.jpg\"><img src=\"/p/b.jpg\"><img src=\"" + d +
                                           "\"><a rel=\"next\" href=\"1.html\">next</a></body>"));
    const ProgramRun run = Get({"--pictures", "--next", "auto", server_.Url("/g/1.html"), folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Numbering runs across both pages: a and b are 1 and 2 from the first page, c and d are 3 and
    // 4 from the second. Had the repeated b.jpg counted again, d would be 5.jpg.
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), "AAAA");
    EXPECT_EQ(ReadFileBytes(folder_ / "2.jpg"), "BBBB");
    EXPECT_EQ(ReadFileBytes(folder_ / "3.jpg"), "CCCC");
    EXPECT_EQ(ReadFileBytes(folder_ / "4.jpg"), "DDDD");
    // One request each shows that the link back to the first page was recognised without fetching
    // that page again.
    EXPECT_EQ(RequestsFor(server_, "/g/1.html"), 1);
    EXPECT_EQ(RequestsFor(server_, "/g/2.html"), 1);
    EXPECT_EQ(Lines(run.out).front(), kFound);
}

TEST_F(ArdelonGetPagesTest, NextByPatternStopsAtPages) {
    // Each page names a following one, the third even /s/4, which has no route, so only the page
    // limit can end this walk cleanly.
    for (int n = 1; n <= 3; ++n) {
        server_.Route("/s/" + std::to_string(n),
                      Reply::Page("<img src=\"/p/" + std::to_string(n) + ".jpg\"><span data-next=\"/s/" +
                                  std::to_string(n + 1) + "\"></span>"));
    }
    // This pattern has no group named url, so the address comes from its plain first group, which
    // runs up to the closing quote.
    const ProgramRun run =
        Get({"-g", "--pictures", "--next", R"re(data-next="([^"]+))re", "--pages", "2", server_.Url("/s/1")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{Origin() + "/p/1.jpg", Origin() + "/p/2.jpg"}));
    EXPECT_EQ(RequestsFor(server_, "/s/3"), 0);
    // Reaching the limit is reported on standard error, yet the exit status stays 0.
    EXPECT_NE(run.err.find("stopped after 2 pages"), std::string::npos) << run.err;
}

TEST_F(ArdelonGetPagesTest, AFailedLaterPageKeepsThePicturesBeforeIt) {
    Picture("1.jpg", "ONE");
    server_.Route("/f/1.html", Reply::Page("<img src=\"/p/1.jpg\"><a rel=\"next\" href=\"/f/2.html\">2</a>"));
    server_.Route("/f/2.html", Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, "gone"));
    const ProgramRun run = Get({"--pictures", "--next", "auto", server_.Url("/f/1.html"), folder_.string()});
    // The failed page shows in the exit status even though the picture found before it is still
    // downloaded.
    EXPECT_EQ(run.exitStatus, 4) << run.err;
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg"}));
    EXPECT_EQ(ReadFileBytes(folder_ / "1.jpg"), "ONE");
    // The message must give both the page's place in the walk and its full address, so the user
    // can tell which page of the album failed.
    EXPECT_NE(run.err.find("page 2 '" + server_.Url("/f/2.html") + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("404"), std::string::npos) << run.err;
}

TEST_F(ArdelonGetPagesTest, PicturesOfAGalleryThatLeavesADivOpenPerItemAreAllFound) {
    // Ordinary broken markup: 400 items, each leaving its <div> open, so
    // the last ones sit 400 elements deep.
    std::string page = "<html><body>";
    std::vector<std::string> expected;
    for (int i = 1; i <= 400; ++i) {
        // The link is closed but the div is not, so item i sits inside i nested divs. Each
        // thumbnail is wrapped in a link to a picture, which is why only the /full/ addresses are
        // expected.
        page += "<div class=\"item\"><a href=\"/full/" + std::to_string(i) + ".jpg\"><img src=\"/t/" +
                std::to_string(i) + ".jpg\"></a>\n";
        expected.push_back(Origin() + "/full/" + std::to_string(i) + ".jpg");
    }
    server_.Route("/deep.html", Reply::Page(page + "</body></html>"));
    const ProgramRun run = Get({"-g", "--pictures", server_.Url("/deep.html")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Nesting of this depth must not trigger the warning that the 70,000 open divs of the next
    // test do.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out), expected);
}

TEST_F(ArdelonGetPagesTest, WhatCouldNotBeReadInFullIsToldAndExitsWithFour) {
    // Each row: a page, the options that find its pictures, the addresses
    // printed (those before the point where finding ended) and what standard
    // error says.
    std::string deep = "<body><img src=\"/1.jpg\">";
    // 70,000 is past the limit of 65,536 named in the expected message, so the second picture lies
    // beyond the point where reading stops.
    for (int i = 0; i < 70000; ++i) deep += "<div>";
    deep += "<img src=\"/2.jpg\">";
    // Before each of 2000 matches, a run of a's that (a|aa)*b splits every
    // way: together they pass the page's budget of steps.
    std::string backtracking;
    // 24 a's can be split into ones and twos in 75,025 ways, and as "<" follows instead of b,
    // every split fails. The picture is then matched by the pattern's other branch.
    for (int i = 1; i <= 2000; ++i) backtracking += std::string(24, 'a') + "<" + std::to_string(i) + ".jpg>";
    struct Case {
        std::string page;
        std::vector<std::string> options;
        // Only a lower bound, because where the step budget runs out is not fixed by this test.
        size_t printedAtLeast;
        std::string told;
    };
    const std::vector<Case> cases = {
        {deep, {"--pictures"}, 1, "nests more than 65536 elements deep"},
        {backtracking, {"--pattern", R"re((a|aa)*b|<(?<url>[^>]+)>)re"}, 1, "--pattern needs more steps"},
    };
    for (const Case& c : cases) {
        server_.Route("/cut.html", Reply::Page(c.page));
        std::vector<std::string> args = {"-g"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(server_.Url("/cut.html"));
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 4) << c.told << ": " << run.err;
        EXPECT_NE(run.err.find("page '" + server_.Url("/cut.html") + "': "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        const std::vector<std::string> printed = Lines(run.out);
        ASSERT_GE(printed.size(), c.printedAtLeast) << c.told;
        // Fewer than the 2000 matches the page holds, which proves that the pattern search was
        // really cut short.
        ASSERT_LT(printed.size(), 2000u) << c.told;
        // What was printed has to be an unbroken run from /1.jpg on: stopping early may drop the
        // tail but not skip or reorder anything before it.
        for (size_t k = 0; k < printed.size(); ++k)
            EXPECT_EQ(printed[k], Origin() + "/" + std::to_string(k + 1) + ".jpg");
    }
}

TEST_F(ArdelonGetPagesTest, AnEmptyMatchGivesNoAddress) {
    // x* matches the empty text at every one of the page's 160,000 places;
    // none of them names a picture (the page's own address, read as an
    // address, would be fetched 160,001 times).
    server_.Route("/empty.html", Reply::Page(std::string(160000, 'y')));
    const ProgramRun run = Get({"-g", "--pattern", "x*", server_.Url("/empty.html")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Finding nothing is an ordinary result with exit status 0, unlike a page that could not be
    // read in full, which gives 4.
    EXPECT_EQ(run.out, "");
}

TEST_F(ArdelonGetPagesTest, BadPatternsAreUsageErrorsBeforeAnyRequest) {
    // PCRE2's messages, as pcre2test prints them for the same patterns.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--pattern", "src=\"([^\"]+"}, "missing closing parenthesis at offset 11"},
        {{"--pictures", "--next", "a{2,1}"}, "numbers out of order in {} quantifier at offset 5"},
        {{"--pattern", "x", "--pictures"}, "exclude each other"},
        {{"--pages", "3"}, "--pages needs --next"},
        {{"--next", "auto", "--pages", "0"}, "from 1 to 1000"},
    };
    const std::string link = server_.Url("/never");
    // The offsets count characters of the pattern after C++ unescaping: the first pattern is 11
    // long, so its error lies at the very end, while offset 5 in a{2,1} is just before the closing
    // brace.
    for (const auto& [options, message] : cases) {
        std::vector<std::string> args = options;
        // Link and folder are added to every row, so the command line is otherwise complete and
        // only the options can be at fault.
        args.push_back(link);
        args.push_back(folder_.string());
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 2) << message;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    // Checked once after the loop, since the server's record covers all the runs.
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace ardelon::test

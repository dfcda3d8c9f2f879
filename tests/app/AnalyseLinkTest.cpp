// SPDX-License-Identifier: MIT
// Pasting a link: the page is fetched, its pictures counted and logged.
#include <QLineEdit>
#include <QTimer>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

class AnalyseLinkTest : public WindowFixture {
protected:
    std::vector<std::string> Addresses(int count, const std::string& stem = "/p/") {
        std::vector<std::string> addresses;
        for (int i = 1; i <= count; ++i) addresses.push_back(server_.Url(stem + std::to_string(i) + ".jpg"));
        return addresses;
    }
    TestHttpServer server_;
};

TEST_F(AnalyseLinkTest, LogsTheCountOfEachPastedLinkAsTheWorkedExampleShows) {
    server_.Route("/album12", Reply::Page(AlbumPage(Addresses(12))));
    server_.Route("/album3", Reply::Page(AlbumPage(Addresses(3, "/q/"))));

    PasteLink(server_.Url("/album12"));
    EXPECT_EQ(Log(), kInitialLog + kFound + "12" + kPictures);
    EXPECT_EQ(app_->State().ImageMatchCount(), 12);

    PasteLink(server_.Url("/album3"));
    EXPECT_EQ(Log(), kInitialLog + kFound + "12" + kPictures + kFound + "3" + kPictures);
    EXPECT_EQ(app_->State().ImageSubMatch(3, 1), server_.Url("/q/3.jpg"));
    EXPECT_EQ(server_.RequestCount(), 2u);
}

TEST_F(AnalyseLinkTest, CountsOnlyElementsWrittenExactlyLikeThePattern) {
    struct Case {
        const char* why;
        std::string page;
        int count;
    };
    const std::string a = "http://pictures.invalid/a.jpg";
    const Case cases[] = {
        {"upper-case tag and attributes count", "<IMG CLASS='detail_std detail_clickable' SRC='" + a + "' />", 1},
        {"double quotes do not count", "<img class=\"detail_std detail_clickable\" src=\"" + a + "\" />", 0},
        {"other attribute order does not count", "<img src='" + a + "' class='detail_std detail_clickable' />", 0},
        {"no space before the slash does not count", "<img class='detail_std detail_clickable' src='" + a + "'/>", 0},
        {"repeated addresses count each time", PictureElement(a) + PictureElement(a) + "\n" + PictureElement(a), 3},
        {"no picture at all", "<html><body>\xd6\xd0\xce\xc4</body></html>", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = "/case" + std::to_string(++n);
        server_.Route(path, Reply::Page(c.page));
        const Text before = Log();
        PasteLink(server_.Url(path));
        EXPECT_EQ(Log(), before + kFound + std::to_string(c.count) + kPictures);
    }
}

TEST_F(AnalyseLinkTest, ALinkThatCannotBeFetchedLogsZero) {
    server_.Route("/album", Reply::Page(AlbumPage(Addresses(2))));
    PasteLink(server_.Url("/album"));
    ASSERT_EQ(app_->State().ImageMatchCount(), 2);

    // A port nobody listens on: take one from a server that is gone again.
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.Url("/album");
    }
    const std::string links[] = {refused, "", "not a link at all", "ftp://127.0.0.1/album"};
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        const Text before = Log();
        PasteLink(link);
        EXPECT_EQ(Log(), before + kFound + "0" + kPictures);
        EXPECT_EQ(app_->State().ImageMatchCount(), 0);
        EXPECT_EQ(*app_->State().PageSource(), "");
    }
}

TEST_F(AnalyseLinkTest, AUtf8PageIsReDecodedBeforeMatching) {
    // The address holds 相册 in UTF-8 (e7 9b b8 e5 86 8c); matched after
    // re-decoding it reads as GBK cf e0 b2 e1.
    const std::string page =
        "<html><head><meta charset=utf-8></head><body>"
        "<img class='detail_std detail_clickable' src='http://x.invalid/\xe7\x9b\xb8\xe5\x86\x8c.jpg' />"
        "</body></html>";
    server_.Route("/utf8", Reply::Page(page));
    PasteLink(server_.Url("/utf8"));
    EXPECT_EQ(Log(), kInitialLog + kFound + "1" + kPictures);
    EXPECT_EQ(app_->State().ImageSubMatch(1, 1), "http://x.invalid/\xcf\xe0\xb2\xe1.jpg");
}

// A link changed while the page of the previous one is still being fetched:
// the newer analysis runs nested inside the older one's event processing.
// The older one must not finish last and put its matches over the newer
// link's, or a download would fetch the album the link box no longer shows.
// Each run still adds its line, with the count the matches then hold: the
// newer link's, which a download would fetch.
TEST_F(AnalyseLinkTest, AnAnalysisSupersededWhileFetchingKeepsTheNewerMatchesAndLogsItsLine) {
    server_.Route("/old", Reply::Page(AlbumPage(Addresses(7, "/old/"))));
    server_.Route("/new", Reply::Page(AlbumPage(Addresses(2, "/new/"))));

    // The second paste waits in the event queue until the first request
    // processes events.
    QTimer::singleShot(0, [this] { PasteLink(server_.Url("/new")); });
    PasteLink(server_.Url("/old"));

    EXPECT_EQ(server_.RequestCount(), 2u);
    EXPECT_EQ(Log(), kInitialLog + kFound + "2" + kPictures + kFound + "2" + kPictures);
    EXPECT_EQ(app_->State().ImageMatchCount(), 2);
    EXPECT_EQ(app_->State().ImageSubMatch(1, 1), server_.Url("/new/1.jpg"));
    EXPECT_EQ(runTime_->ControlText(kUrlBox), server_.Url("/new"));
}

}  // namespace
}  // namespace ardelon::test

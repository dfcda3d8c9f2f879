// SPDX-License-Identifier: MIT
// The real program in front of a person: started as its own process on a
// private X display, worked only through the pointer, the keyboard and the
// clipboard, judged by the files it writes and by how it ends.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "tests/desktop/DesktopFixture.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

struct Way {
    const char* name;
    Hands hands;
    int scale;  // Qt's scale factor
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

// The mouse way at twice the scale also checks that the controls sit where
// the form puts them when every pixel is doubled.
const Way kWays[] = {
    {"Mouse", Hands::Mouse, 1},
    {"Keyboard", Hands::Keyboard, 1},
    {"MouseAtDoubleScale", Hands::Mouse, 2},
};

class AlbumDesktopTest : public DesktopFixture {
protected:
    TestHttpServer server_;
    TempDir dir_;
};

class DesktopScenarioTest : public AlbumDesktopTest, public ::testing::WithParamInterface<Way> {};

// The whole use of the program: link, folder, both download buttons, Esc.
// The keyboard way reaches every button with Tab alone, so a wrong Tab order
// presses the wrong button and the step after it fails.
TEST_P(DesktopScenarioTest, PasteBrowseDownloadIntoTheFolderAndANewOneThenEsc) {
    hands_ = GetParam().hands;
    constexpr int kPictures = 3;
    const std::string link = ServeAlbum(server_, "/album", kPictures);
    const fs::path folder = dir_.path() / "pictures";
    fs::create_directory(folder);

    if (!Step("start", [&] {
            StartProgram(ARDELON_PROGRAM, GetParam().scale);
            if (!HasFatalFailure()) ExpectFixedCentredWindow();
        }))
        return;
    if (!Step("paste-link", [&] {
            PasteLink(link);
            // Select all and paste is one change of the text: one analysis,
            // one request, and no request for a part of the link.
            ASSERT_EQ(server_.RequestCount(), 1u);
            EXPECT_EQ(server_.LastRequest().path, "/album");
        }))
        return;
    if (!Step("browse", [&] { ChooseFolder(folder); })) return;
    if (!Step("download", [&] {
            Press(kDownloadButton);
            ExpectPictures(folder, kPictures);
            WaitForQuietLog();
            EXPECT_TRUE(ShootWindow("window-after-download.png"));
        }))
        return;
    if (!Step("download-new", [&] {
            Press(kDownloadNewButton);
            NameNewFolder("album-2");
            ExpectPictures(folder / "album-2", kPictures);
            WaitForQuietLog();
        }))
        return;
    Step("esc", [&] { CloseWithEsc(); });
}

INSTANTIATE_TEST_SUITE_P(Ways, DesktopScenarioTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

using DesktopMessageTest = AlbumDesktopTest;

// 警告 in UTF-8, from `printf TITLE | xxd`.
const std::string kWarningTitle = "\xe8\xad\xa6\xe5\x91\x8a";

// Under a window manager, a download started with no folder chosen shows the
// worker's warning; while it waits for its OK, a link pasted into the main
// window is fetched and its count shows in the log. The worker goes on only
// after OK: it asks for the folder, then stores the pasted album's pictures.
TEST_F(DesktopMessageTest, WhileTheWorkersWarningIsOpenAPastedLinkIsAnalysed) {
    constexpr int kPictures = 2;
    const std::string link = ServeAlbum(server_, "/album", kPictures);
    const fs::path folder = dir_.path() / "pictures";
    fs::create_directory(folder);
    std::optional<std::string> warning;

    if (!Step("window-manager", [&] { StartWindowManager(); })) return;
    if (!Step("start", [&] { StartProgram(ARDELON_PROGRAM); })) return;
    if (!Step("download-without-folder", [&] {
            Press(kDownloadButton);
            warning = Desktop().WaitForWindow(kWarningTitle);
            ASSERT_TRUE(warning.has_value()) << "the worker's warning did not open";
            // It opens over the main window: out of the way, below it.
            const std::optional<WindowGeometry> main = Desktop().Geometry(MainWindowId());
            ASSERT_TRUE(main.has_value());
            ASSERT_TRUE(Desktop().Move(*warning, main->x, main->y + main->height + 40));
        }))
        return;
    if (!Step("paste-link-while-warning-open", [&] {
            PasteLink(link);
            ASSERT_EQ(server_.RequestCount(), 1u);
            EXPECT_EQ(server_.LastRequest().path, "/album");
            EXPECT_TRUE(Desktop().FindWindow(kWarningTitle).has_value()) << "the warning closed without its OK";
        }))
        return;
    if (!Step("ok-then-folder", [&] {
            ASSERT_TRUE(Desktop().Focus(*warning));
            ASSERT_TRUE(Desktop().Keys({"Return"}));
            ASSERT_TRUE(Desktop().WaitUntilGone(kWarningTitle)) << "the warning did not close";
            AnswerFolderBrowser(folder);
            ExpectPictures(folder, kPictures);
            WaitForQuietLog();
        }))
        return;
    Step("esc", [&] { CloseWithEsc(); });
}

// On a bare X server, with no window manager to give new windows the
// keyboard, the worker's warning takes it itself when it opens: Return
// confirms it rather than reaching the main window that had the focus.
TEST_F(DesktopMessageTest, TheWorkersWarningTakesTheKeyboardWhenItOpens) {
    constexpr int kPictures = 2;
    const std::string link = ServeAlbum(server_, "/album", kPictures);
    const fs::path folder = dir_.path() / "pictures";
    fs::create_directory(folder);

    if (!Step("start", [&] { StartProgram(ARDELON_PROGRAM); })) return;
    if (!Step("paste-link", [&] { PasteLink(link); })) return;
    std::optional<std::string> warning;
    if (!Step("download-without-folder", [&] {
            Press(kDownloadButton);
            warning = Desktop().WaitForWindow(kWarningTitle);
            ASSERT_TRUE(warning.has_value()) << "the worker's warning did not open";
            EXPECT_TRUE(XDesktop::PollUntil([&] { return Desktop().HasFocus(*warning); }, std::chrono::seconds(5)))
                << "the warning did not take the keyboard";
        }))
        return;
    if (!Step("return-then-folder", [&] {
            ASSERT_TRUE(Desktop().Keys({"Return"}));
            ASSERT_TRUE(Desktop().WaitUntilGone(kWarningTitle)) << "Return did not reach the warning";
            AnswerFolderBrowser(folder);
            ExpectPictures(folder, kPictures);
            WaitForQuietLog();
        }))
        return;
    Step("esc", [&] { CloseWithEsc(); });
}

using DesktopExitTest = AlbumDesktopTest;

// A picture server that never answers keeps the download worker waiting in
// its transfer, with the next picture fetched meanwhile; Esc must still end
// the process at once and cleanly, without waiting for the worker, and
// without the picture that had come.
TEST_F(DesktopExitTest, EscDuringADownloadFromAStallingServerExitsWithStatusZero) {
    server_.Route("/p/1.jpg", Reply::Stall());
    server_.Route("/album", Reply::Page(AlbumPage({server_.Url("/p/1.jpg"), server_.Url("/p/2.jpg")})));
    const fs::path folder = dir_.path() / "pictures";
    fs::create_directory(folder);

    if (!Step("start", [&] { StartProgram(ARDELON_PROGRAM); })) return;
    if (!Step("paste-link", [&] { PasteLink(server_.Url("/album")); })) return;
    if (!Step("browse", [&] { ChooseFolder(folder); })) return;
    if (!Step("download", [&] {
            Press(kDownloadButton);
            ASSERT_TRUE(server_.WaitForRequests(3, std::chrono::seconds(20))) << "the pictures were not asked for";
            std::set<std::string> paths;
            for (const ReceivedRequest& request : server_.Requests()) paths.insert(request.path);
            EXPECT_EQ(paths, (std::set<std::string>{"/album", "/p/1.jpg", "/p/2.jpg"}));
        }))
        return;
    Step("esc", [&] { CloseWithEsc(); });
    EXPECT_TRUE(fs::is_empty(folder));
}

struct Ending {
    const char* name;
    bool esc;  // else the window system's close request
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class DesktopDripTest : public AlbumDesktopTest, public ::testing::WithParamInterface<Ending> {};

// A page that drips a byte every five seconds, without end, keeps the
// window thread waiting in the page request: the window must still paint
// itself, and Esc or the window system's close must end the process at once
// with status 0.
TEST_P(DesktopDripTest, WhileAPageDripsTheWindowPaintsAndClosingExitsWithStatusZero) {
    Reply drip;
    drip.headers = {"Content-Type: text/html", "Content-Length: 1000000", "Connection: close"};
    auto sent = std::make_shared<std::atomic<int>>(0);
    drip.stream = [sent](const Reply::Send& send, const Reply::Pause& pause) {
        while (send("x") && ++*sent && pause(std::chrono::seconds(5))) {
        }
    };
    server_.Route("/drip", drip);

    if (!Step("start", [&] { StartProgram(ARDELON_PROGRAM); })) return;
    if (!Step("paste-link", [&] { PasteLinkUntil(server_.Url("/drip"), [&] { return *sent > 0; }); })) return;
    if (!Step("cover-and-uncover", [&] { CoverAndUncover(); })) return;
    Step("close", [&] {
        if (GetParam().esc) {
            CloseWithEsc();
        } else {
            CloseFromTheWindowSystem();
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Endings, DesktopDripTest,
                         ::testing::Values(Ending{"Esc", true}, Ending{"WindowSystemClose", false}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// The window while a page request waits on a slow server: Esc and closing
// end the program at once; whatever else the user does waits for the request.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

using namespace std::chrono_literals;

// A page whose length is announced at once and whose bytes then come one
// piece at a time, `pause` apart; `sent` counts the pieces that have gone or
// are going out, so while it is below `pieces` the last piece has not been
// sent and the page cannot have arrived whole.
Reply DrippingPage(const std::string& page, std::size_t pieces, std::chrono::milliseconds pause,
                   std::shared_ptr<std::atomic<std::size_t>> sent) {
    Reply reply;
    reply.headers = {"Content-Type: text/html", "Content-Length: " + std::to_string(page.size()), "Connection: close"};
    reply.stream = [page, pieces, pause, sent](const Reply::Send& send, const Reply::Pause& wait) {
        const std::size_t size = (page.size() + pieces - 1) / pieces;
        for (std::size_t at = 0; at < page.size(); at += size) {
            ++*sent;
            if (!send(std::string_view(page).substr(at, size))) return;
            if (at + size < page.size() && !wait(pause)) return;
        }
    };
    return reply;
}

class TransferWaitTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        QWidget* window = runTime_->MainWindow();
        window->activateWindow();
        Control<QLineEdit>("编辑框_url输入框")->setFocus();
    }

    QWindow* Window() const { return runTime_->MainWindow()->windowHandle(); }

    // Runs `act` once, from the window's own timers, as soon as the first
    // piece of the page is out.
    void WhenTheDripHasBegun(std::function<void()> act) {
        auto* timer = new QTimer(runTime_->MainWindow());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act = std::move(act)] {
            if (*sent_ == 0) return;
            timer->stop();
            timer->deleteLater();
            act();
        });
        timer->start(10);
    }

    TestHttpServer server_;
    std::shared_ptr<std::atomic<std::size_t>> sent_ = std::make_shared<std::atomic<std::size_t>>(0);
};

struct Closing {
    const char* how;
    std::function<void(QWindow*)> act;
};

// The page drips for far longer than any test runs: only an exit while it
// drips ends the child process with the clean-up's line "during the page".
TEST_F(TransferWaitTest, EscOrClosingWhileAPageDripsEndsTheProgramThroughTheExitCleanUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t kPieces = 10;
    server_.Route("/drip", DrippingPage(AlbumPage({server_.Url("/p/1.jpg")}), kPieces, 2s, sent_));
    const Closing closings[] = {
        {"Esc typed into the window", [](QWindow* window) { QTest::keyClick(window, Qt::Key_Escape); }},
        {"the window system closes the window",
         [](QWindow* window) { QCoreApplication::postEvent(window, new QCloseEvent); }},
    };
    for (const Closing& closing : closings) {
        SCOPED_TRACE(closing.how);
        EXPECT_EXIT(
            {
                runTime_->SetExitCleanUp([this] {
                    std::fprintf(stderr, *sent_ < kPieces ? "exit clean-up during the page\n"
                                                          : "exit clean-up after the page\n");
                    app_->ExitCleanUp();
                });
                WhenTheDripHasBegun([this, &closing] { closing.act(Window()); });
                PasteLink(server_.Url("/drip"));
            },
            ::testing::ExitedWithCode(0), "exit clean-up during the page");
    }
}

struct Input {
    const char* what;
    std::function<void(QWindow*)> act;
    std::string added;  // to the link
};

// A key typed or a link pasted during the wait reaches the link box only when
// the request is over: then, at its last fixed point, it changes the link
// and the newer link's analysis runs, as it would have before the wait.
TEST_F(TransferWaitTest, InputDuringTheWaitReachesTheLinkBoxOnlyAfterTheRequest) {
    const Input inputs[] = {
        {"a typed key", [](QWindow* window) { QTest::keyClick(window, Qt::Key_X); }, "x"},
        {"a paste",
         [](QWindow* window) {
             QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
             QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
         },
         "pasted"},
    };
    constexpr std::size_t kPieces = 10;  // 1.5 s of drip: room for the looks on a loaded machine
    int n = 0;
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.what);
        const std::string path = "/drip" + std::to_string(++n);
        *sent_ = 0;
        server_.Route(path, DrippingPage(AlbumPage({server_.Url("/p/1.jpg")}), kPieces, 150ms, sent_));
        server_.Route(path + input.added, Reply::Page(AlbumPage({server_.Url("/q/1.jpg"), server_.Url("/q/2.jpg")})));
        const std::size_t requestsBefore = server_.RequestCount();
        const Text logBefore = Log();
        auto* linkBox = Control<QLineEdit>("编辑框_url输入框");

        // Looked at while the page still drips, after the input came.
        int looks = 0;
        std::string shownLink;
        std::size_t requestsDuringWait = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &look, [&] {
            if (*sent_ >= kPieces) return;
            ++looks;
            shownLink = linkBox->text().toStdString();
            requestsDuringWait = server_.RequestCount() - requestsBefore;
        });
        WhenTheDripHasBegun([&] {
            input.act(Window());
            look.start(20);
        });
        PasteLink(server_.Url(path));

        ASSERT_GT(looks, 0) << "the window handled no event while the page dripped";
        EXPECT_EQ(shownLink, server_.Url(path)) << "the input reached the link box during the wait";
        EXPECT_EQ(requestsDuringWait, 1u) << "a handler ran during the wait";
        EXPECT_EQ(linkBox->text().toStdString(), server_.Url(path) + input.added);
        ASSERT_EQ(server_.RequestCount(), requestsBefore + 2);
        EXPECT_EQ(server_.LastRequest().path, path + input.added);
        // The newer link's two pictures; the dripped page's result is
        // superseded, and its own line then tells the count the matches hold.
        EXPECT_EQ(Log(), logBefore + kFound + "2" + kPictures + kFound + "2" + kPictures);
    }
}

// A click on 浏览 during the wait opens the folder browser only when the
// request is over, and the page's own analysis still logs its count.
TEST_F(TransferWaitTest, AClickDuringTheWaitRunsItsHandlerOnlyAfterTheRequest) {
    constexpr std::size_t kPieces = 10;  // 1.5 s of drip: room for the looks on a loaded machine
    server_.Route("/drip", DrippingPage(AlbumPage({server_.Url("/p/1.jpg")}), kPieces, 150ms, sent_));
    DialogScript script;
    script.Then(DialogScript::Cancel());
    QWidget* browse = Control<QWidget>("按钮_浏览");
    const QPoint centre = browse->mapTo(runTime_->MainWindow(), browse->rect().center());

    int looks = 0;
    std::size_t dialogsDuringWait = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        if (*sent_ >= kPieces) return;
        ++looks;
        dialogsDuringWait = script.Seen().size();
    });
    WhenTheDripHasBegun([&] {
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, centre);
        look.start(20);
    });
    PasteLink(server_.Url("/drip"));

    ASSERT_GT(looks, 0) << "the window handled no event while the page dripped";
    EXPECT_EQ(dialogsDuringWait, 0u) << "the click's handler ran during the wait";
    ASSERT_EQ(script.Seen().size(), 1u) << "the click was lost";
    EXPECT_EQ(script.Seen()[0].kind, "folder");
    EXPECT_EQ(runTime_->ControlText(kFolderBox), "");
    EXPECT_EQ(Log(), kInitialLog + kFound + "1" + kPictures);
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// Eight download workers over one album while the window analyses its link
// again every 100 ms. The page lists the same pictures in a different order
// each time it is fetched, so the matches change under the workers as they
// read them; the server takes its time over each picture, so that the workers
// are busy for as long as the analyses go on. Afterwards every file is one
// whole picture and the log holds every line. Under ThreadSanitizer, which
// runs the program many times slower, the album and the time are smaller.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

struct Scale {
    int pictures;
    int seconds;
};
#if defined(__SANITIZE_THREAD__)
constexpr Scale kScale{200, 20};
#else
constexpr Scale kScale{500, 30};
#endif
// How long the server holds each picture: a worker's walk through the album
// takes about as long as the analyses go on.
constexpr auto kPicturePace = std::chrono::milliseconds(kScale.seconds * 1000 / kScale.pictures);
constexpr int kWorkers = 8;
constexpr int kAnalysisEveryMs = 100;

std::size_t Count(const Text& log, const std::string& text) {
    std::size_t n = 0;
    for (auto at = log.find(text); at != Text::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

using StressTest = WindowFixture;

TEST_F(StressTest, WorkersAndAnalysesAtOnceLeaveWholePictures) {
    TempDir folder;
    // Every answer is a picture of its own, of its own size, so that a file
    // mixed from two writes, or cut short, matches none of them.
    std::mutex mutex;
    std::set<std::string> served;
    int answers = 0;
    // After what its handlers share, so that it ends their threads before that goes.
    TestHttpServer server;
    std::vector<std::string> addresses;
    for (int i = 1; i <= kScale.pictures; ++i) {
        const std::string path = "/p/" + std::to_string(i) + ".jpg";
        server.Route(path, [&](const ReceivedRequest&) {
            std::this_thread::sleep_for(kPicturePace);
            std::lock_guard lock(mutex);
            ++answers;
            std::string bytes = PictureBytes(answers, 1000 + static_cast<std::size_t>(answers * 37 % 7000));
            served.insert(bytes);
            return Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, std::move(bytes));
        });
        addresses.push_back(server.Url(path));
    }
    std::vector<std::string> reversed(addresses.rbegin(), addresses.rend());
    const std::string pages[] = {AlbumPage(addresses), AlbumPage(reversed)};
    server.Route("/album", [pages, fetches = std::make_shared<std::atomic<int>>(0)](const ReceivedRequest&) {
        return Reply::Page(pages[(*fetches)++ % 2]);
    });

    PasteLink(server.Url("/album"));
    runTime_->SetControlText(kFolderBox, folder.str());
    for (int w = 0; w < kWorkers; ++w) Control<QPushButton>("按钮_下载")->click();
    int analyses = 1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kScale.seconds * 1000) {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < kAnalysisEveryMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        app_->AnalyseLink();
        ++analyses;
    }
    ASSERT_TRUE(WaitForWorkers(300));

    for (int i = 1; i <= kScale.pictures; ++i) {
        const std::string stored = ReadFileBytes(folder.path() / (std::to_string(i) + ".jpg"));
        std::lock_guard lock(mutex);
        EXPECT_EQ(served.count(stored), 1u) << i << ".jpg is not one whole picture";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), kScale.pictures);
    const Text log = Log();
    EXPECT_EQ(Count(log, kDownloaded), static_cast<std::size_t>(kWorkers) * kScale.pictures);
    EXPECT_EQ(Count(log, kFound + std::to_string(kScale.pictures) + kPictures), static_cast<std::size_t>(analyses));
    EXPECT_NE(log.find(kInitialLog), Text::npos);
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// The download buttons and the worker, from the click to the files.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QtTest/QTest>

#include <filesystem>
#include <mutex>
#include <regex>
#include <set>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/Gate.h"
#include "tests/support/StoredPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// GBK bytes, from iconv.
const std::string kChooseRightFolder = "\xc7\xeb\xd1\xa1\xd4\xf1\xd5\xfd\xc8\xb7\xb1\xa3\xb4\xe6\xc2\xb7\xbe\xb6";
const std::string kChooseFolder = "\xc7\xeb\xd1\xa1\xd4\xf1\xb1\xa3\xb4\xe6\xc2\xb7\xbe\xb6";
const std::string kModeNormal = "\xc6\xd5\xcd\xa8\xcf\xc2\xd4\xd8";     // 普通下载
const std::string kModeNewFolder = "\xd0\xc2\xb5\xc4\xb5\xd8\xb7\xbd";  // 新的地方

std::string DownloadedLines(int from, int to) {  // newest first, as the log shows them
    std::string lines;
    for (int i = to; i >= from; --i) lines += kDownloaded + std::to_string(i) + kPiece;
    return lines;
}

class DownloadTest : public WindowFixture {
protected:
    std::string ServeAlbum(const std::string& page, int count, const std::string& stem = "/p/") {
        return test::ServeAlbum(server_, page, count, stem);
    }
    void ChooseFolder(const std::string& utf8Folder) {
        DialogScript script;
        script.Then(DialogScript::TypeFolder(utf8Folder));
        Click("按钮_浏览");
        ASSERT_TRUE(script.Finished());
    }
    void Click(const char* button) { Control<QPushButton>(button)->click(); }
    static std::string File(const fs::path& folder, int i) {
        return ReadFileBytes(folder / (std::to_string(i) + ".jpg"));
    }

    TestHttpServer server_;
    TempDir dir_;
    StoredPaths stored_;  // outlives the workers, which the fixture's tear-down waits for
};

TEST_F(DownloadTest, EveryPictureOfTheAlbumArrivesWithItsExactBytes) {
    PasteLink(ServeAlbum("/album", 5));
    ChooseFolder(dir_.str());
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(File(dir_.path(), i), PictureBytes(i)) << i;
    EXPECT_FALSE(fs::exists(dir_.path() / "6.jpg"));
    EXPECT_EQ(Log(), DownloadedLines(1, 5) + kInitialLog + kFound + "5" + kPictures);
}

// A picture address the GBK page writes in Chinese goes out as a browser
// sends it: its path as UTF-8 percent-escapes (Python's
// urllib.parse.quote('/图片/1.jpg')).
TEST_F(DownloadTest, AChinesePictureAddressGoesOutAsUtf8Escapes) {
    const std::string escaped = "/%E5%9B%BE%E7%89%87/1.jpg";
    server_.Route(escaped, Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, PictureBytes(1)));
    // 图片 in GBK (from Python's codecs).
    const std::string written = server_.Url("/\xcd\xbc\xc6\xac/1.jpg");
    server_.Route("/album", Reply::Page(AlbumPage({written})));
    PasteLink(server_.Url("/album"));
    ChooseFolder(dir_.str());
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(server_.LastRequest().path, escaped);
    EXPECT_EQ(File(dir_.path(), 1), PictureBytes(1));
}

TEST_F(DownloadTest, FolderNamesWithChineseCharactersAndATrailingSeparatorWork) {
    PasteLink(ServeAlbum("/album", 2));
    const fs::path chinese = dir_.path() / fs::u8path("相册 第一辑");
    fs::create_directory(chinese);
    ChooseFolder(chinese.string());
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(File(chinese, 2), PictureBytes(2));

    // A folder text that ends in the separator, like a drive root, gives a
    // doubled separator before the number, which the file system takes.
    const fs::path other = dir_.path() / "other";
    fs::create_directory(other);
    runTime_->SetControlText(kFolderBox, other.string() + "/");
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(File(other, 1), PictureBytes(1));
}

TEST_F(DownloadTest, DownloadNewStoresIntoTheNamedSubFolder) {
    PasteLink(ServeAlbum("/album", 3));
    ChooseFolder(dir_.str());
    DialogScript script;
    script.Then(DialogScript::TypeName("第一辑"));
    Click("按钮_下载新");
    ASSERT_TRUE(WaitForWorkers());
    ASSERT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(script.Seen()[0].kind, "input");
    EXPECT_EQ(script.Seen()[0].title, "新建文件夹存放");
    EXPECT_EQ(script.Seen()[0].text, "请给文件夹命名");
    const fs::path folder = dir_.path() / fs::u8path("第一辑");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(File(folder, i), PictureBytes(i));
    // 第一辑 in GBK, joined with the folder box text.
    EXPECT_EQ(app_->State().NewFolderPath(), dir_.str() + "/\xb5\xda\xd2\xbb\xbc\xad");
}

TEST_F(DownloadTest, DownloadNewWithTheOfferedNameOrCancelUsesADatedFolder) {
    PasteLink(ServeAlbum("/album", 1));
    ChooseFolder(dir_.str());
    // The offered name is the date and time, like 2021年01月03日 09时05分07秒.
    const std::regex dated("\\d{4}年\\d{2}月\\d{2}日 \\d{2}时\\d{2}分\\d{2}秒");
    for (const auto& answer : {DialogScript::PressOk(), DialogScript::Cancel()}) {
        for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
        DialogScript script;
        script.Then(answer);
        Click("按钮_下载新");
        ASSERT_TRUE(WaitForWorkers());
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(dir_.path())) made.push_back(entry.path());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(std::regex_match(made[0].filename().string(), dated)) << made[0];
        EXPECT_EQ(File(made[0], 1), PictureBytes(1));
    }
}

TEST_F(DownloadTest, WithoutAFolderTheWorkerAsksTwiceThenEndsSilently) {
    PasteLink(ServeAlbum("/album", 2));
    DialogScript script;
    script.Then(DialogScript::PressOk());  // 请选择正确保存路径
    script.Then(DialogScript::Cancel());   // re-prompt
    script.Then(DialogScript::PressOk());  // 请选择保存路径
    script.Then(DialogScript::Cancel());   // second re-prompt
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    ASSERT_TRUE(script.Finished());
    const auto& seen = script.Seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, "message");
    EXPECT_EQ(seen[0].title, "警告");
    EXPECT_EQ(seen[0].text, "请选择正确保存路径");
    EXPECT_EQ(seen[1].kind, "folder");
    EXPECT_EQ(seen[2].text, "请选择保存路径");
    EXPECT_EQ(seen[3].kind, "folder");
    EXPECT_EQ(runTime_->ControlText(kFolderBox), "");
    EXPECT_EQ(Log(), kInitialLog + kFound + "2" + kPictures);
}

// A worker's message box blocks only the worker. While it waits for its OK,
// a link clicked and pasted into the main window through the window system
// is fetched and counted; the worker goes on only once the box is closed,
// and then downloads the pictures of that link.
TEST_F(DownloadTest, AWorkersMessageBoxLeavesTheMainWindowUsable) {
    const std::string link = ServeAlbum("/album", 2);
    Click("按钮_下载");
    auto openBox = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) return box;
        }
        return static_cast<QMessageBox*>(nullptr);
    };
    ASSERT_TRUE(WaitUntil([&] { return openBox() != nullptr; })) << "the worker showed no message";

    QWidget* window = runTime_->MainWindow();
    auto* linkBox = Control<QLineEdit>("编辑框_url输入框");
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      linkBox->mapTo(window, linkBox->rect().center()));
    QGuiApplication::clipboard()->setText(QString::fromStdString(link));
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return Log() == kInitialLog + kFound + "2" + kPictures; }, 10))
        << "the paste did not reach the link box while the message was open";
    ASSERT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(server_.LastRequest().path, "/album");
    // The worker still waits for its OK: the message is open, no folder is
    // asked for and nothing is fetched.
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr) << "the message closed by itself";
    EXPECT_EQ(box->text().toStdString(), "请选择正确保存路径");
    EXPECT_EQ(runTime_->RunningThreads(), 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QFileDialog*>(widget) && widget->isVisible()) << "asked for a folder before OK";
    }

    DialogScript script;
    script.Then(DialogScript::PressOk());
    script.Then(DialogScript::TypeFolder(dir_.str()));
    ASSERT_TRUE(WaitForWorkers());
    ASSERT_TRUE(script.Finished());
    EXPECT_EQ(script.Seen()[1].kind, "folder");
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(File(dir_.path(), i), PictureBytes(i)) << i;
    EXPECT_EQ(Log(), DownloadedLines(1, 2) + kInitialLog + kFound + "2" + kPictures);
}

TEST_F(DownloadTest, AFolderChosenAtTheWorkersPromptIsUsed) {
    PasteLink(ServeAlbum("/album", 2));
    DialogScript script;
    script.Then(DialogScript::PressOk());
    script.Then(DialogScript::TypeFolder(dir_.str()));
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(File(dir_.path(), 2), PictureBytes(2));
}

TEST_F(DownloadTest, DownloadNewChecksAnEmptyBoxFirstThenTheHint) {
    PasteLink(ServeAlbum("/album", 1));
    // The box holds the hint: only the second check speaks.
    {
        DialogScript script;
        script.Then(DialogScript::PressOk());
        script.Then(DialogScript::Cancel());
        Click("按钮_下载新");
        ASSERT_TRUE(script.Finished());
        ASSERT_EQ(script.Seen().size(), 2u);
        EXPECT_EQ(script.Seen()[0].title, "UP主Tovik");
        EXPECT_EQ(script.Seen()[0].text, "请先选择保存路径");
        EXPECT_EQ(script.Seen()[1].kind, "folder");
    }
    // Now the box is empty: the first check speaks; a folder chosen then
    // leads on to the name dialog.
    ASSERT_EQ(runTime_->ControlText(kFolderBox), "");
    {
        DialogScript script;
        script.Then(DialogScript::PressOk());
        script.Then(DialogScript::TypeFolder(dir_.str()));
        script.Then(DialogScript::TypeName("n"));
        Click("按钮_下载新");
        ASSERT_TRUE(WaitForWorkers());
        ASSERT_EQ(script.Seen().size(), 3u);
        EXPECT_EQ(script.Seen()[0].text, "请先选择保存路径");
        EXPECT_EQ(script.Seen()[2].kind, "input");
        EXPECT_EQ(File(dir_.path() / "n", 1), PictureBytes(1));
    }
    EXPECT_EQ(app_->State().DownloadMode(), kModeNewFolder);
}

TEST_F(DownloadTest, WithNoMatchesTheWorkerOnlyChecksTheFolder) {
    ChooseFolder(dir_.str());
    const Text before = Log();
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    EXPECT_EQ(Log(), before);
}

// Several workers on the same album at once: they write the same file names
// and put their lines in front of the log at the same time as each other and
// as the window thread's analysis appends.
TEST_F(DownloadTest, WorkersAtOnceNeitherMixFilesNorLoseLogLines) {
    constexpr int kPictures = 12;
    constexpr int kWorkers = 6;
    std::mutex mutex;
    std::set<std::string> served;  // every body handed out, each one different
    int next = 0;
    std::vector<std::string> addresses;
    for (int i = 1; i <= kPictures; ++i) {
        const std::string path = "/busy/" + std::to_string(i) + ".jpg";
        server_.Route(path, [&](const ReceivedRequest&) {
            std::lock_guard lock(mutex);
            std::string body = PictureBytes(1000 + ++next, 60000);
            served.insert(body);
            return Reply::Make("HTTP/1.1 200 OK", {}, body);
        });
        addresses.push_back(server_.Url(path));
    }
    server_.Route("/album", Reply::Page(AlbumPage(addresses)));
    PasteLink(server_.Url("/album"));
    runTime_->SetControlText(kFolderBox, dir_.str());
    for (int w = 0; w < kWorkers; ++w) Click("按钮_下载");
    // The same page analysed again meanwhile, from the window thread.
    for (int k = 0; k < 3; ++k) app_->AnalyseLink();
    ASSERT_TRUE(WaitForWorkers());

    for (int i = 1; i <= kPictures; ++i) {
        const std::string stored = File(dir_.path(), i);
        std::lock_guard lock(mutex);
        EXPECT_EQ(served.count(stored), 1u) << i << ".jpg is not one whole response";
    }
    const Text log = Log();
    size_t lines = 0;
    for (size_t at = log.find(kDownloaded); at != Text::npos; at = log.find(kDownloaded, at + 1)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(kPictures * kWorkers));
    size_t analyses = 0;
    for (size_t at = log.find(kFound); at != Text::npos; at = log.find(kFound, at + 1)) ++analyses;
    EXPECT_EQ(analyses, 4u);
    EXPECT_NE(log.find(kInitialLog), Text::npos);
}

// A folder box emptied during a download (a browse cancelled meanwhile)
// names no folder: picture 1, whose path was taken before its fetch, still
// arrives; pictures 2 and 3, fetched meanwhile, are stored nowhere (neither
// as "/3.jpg" in the root nor as "3.jpg" in the current folder), since each
// picture's folder is read at its turn; and the log still gets a line per
// picture. Where the program stores is what it reports, so the test looks at
// no folder but its own.
TEST_F(DownloadTest, AFolderBoxEmptiedDuringADownloadStoresNothingMore) {
    const TempDir current;
    const CurrentFolder inCurrent(current.path());
    Gate gate;
    const std::string link = ServeAlbum("/emptied", 3, "/emptied/");
    server_.Route("/emptied/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(1));
    });
    app_->SetDownloadObserver(&stored_);
    PasteLink(link);
    ChooseFolder(dir_.str());
    const size_t before = server_.RequestCount();
    Click("按钮_下载");
    ASSERT_TRUE(server_.WaitForRequests(before + 3, std::chrono::seconds(10)));
    runTime_->SetControlText(kFolderBox, "");
    gate.Open();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(stored_.Paths(), std::vector<std::string>{(dir_.path() / "1.jpg").string()});
    EXPECT_EQ(File(dir_.path(), 1), PictureBytes(1));
    EXPECT_FALSE(fs::exists(dir_.path() / "2.jpg"));
    EXPECT_FALSE(fs::exists(dir_.path() / "3.jpg"));
    EXPECT_TRUE(fs::is_empty(current.path()));
    EXPECT_EQ(Log(), DownloadedLines(1, 3) + kInitialLog + kFound + "3" + kPictures);
}

// The worker reads the match count afresh for every picture, so a new link
// pasted during a download decides how far it goes.
TEST_F(DownloadTest, ALinkChangedDuringADownloadDecidesTheRest) {
    struct Case {
        const char* why;
        int newCount;
        int lastFile;
    };
    const Case cases[] = {{"fewer matches: stops once past the new count", 1, 1},
                          {"more matches: goes on up to the new count", 4, 4}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir folder;
        const std::string tag = std::to_string(++round);
        // Picture 1 of the first album holds the worker until the new link is in.
        Gate gate;
        const std::string first = ServeAlbum("/first" + tag, 3, "/first" + tag + "/");
        server_.Route("/first" + tag + "/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
            wait();
            return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(1));
        });
        const std::string second = ServeAlbum("/second" + tag, c.newCount, "/second" + tag + "/");
        PasteLink(first);
        runTime_->SetControlText(kFolderBox, folder.str());
        const size_t before = server_.RequestCount();
        Click("按钮_下载");
        // The whole first album asked for: the worker waits for picture 1,
        // whose count and address it has read; the others wait for their turn.
        ASSERT_TRUE(server_.WaitForRequests(before + 3, std::chrono::seconds(10)));
        PasteLink(second);
        gate.Open();
        ASSERT_TRUE(WaitForWorkers());
        for (int i = 1; i <= c.lastFile; ++i) {
            // Picture 1 was addressed before the change; the rest come from the new page.
            const std::string expected = PictureBytes(i);
            EXPECT_EQ(File(folder.path(), i), expected) << i;
        }
        EXPECT_FALSE(fs::exists(folder.path() / (std::to_string(c.lastFile + 1) + ".jpg")));
    }
}

// Pictures answered in reverse order, the last first, land under their own
// numbers, and the log names them in the page's order.
TEST_F(DownloadTest, PicturesAnsweredOutOfOrderAreStoredAndLoggedInOrder) {
    constexpr int kCount = 6;  // all in flight at once
    // Picture i is answered once picture i + 1 has been: its gate opens then.
    Gate answerable[kCount + 1];
    const std::string link = ServeAlbum("/reverse", kCount, "/reverse/");
    for (int i = 1; i <= kCount; ++i) {
        server_.Route(
            "/reverse/" + std::to_string(i) + ".jpg",
            [wait = answerable[i].Waiter(), openBefore = answerable[i - 1].Opener(), i](const ReceivedRequest&) {
                wait();
                openBefore();
                return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(i, 50000 + i));
            });
    }
    answerable[kCount].Open();
    PasteLink(link);
    ChooseFolder(dir_.str());
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    for (int i = 1; i <= kCount; ++i) EXPECT_EQ(File(dir_.path(), i), PictureBytes(i, 50000 + i)) << i;
    EXPECT_EQ(Log(), DownloadedLines(1, kCount) + kInitialLog + kFound + std::to_string(kCount) + kPictures);
}

// A link analysed again while pictures of the old page are in flight: the
// picture whose turn had come keeps its old address; each later one is
// fetched again from the new page, whose bytes it then holds.
TEST_F(DownloadTest, PicturesFetchedAheadAreFetchedAgainWhenTheLinkChanges) {
    Gate gate;
    std::vector<std::string> oldPage;
    std::vector<std::string> newPage;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        server_.Route("/old/" + name, Reply::Make("HTTP/1.1 200 OK", {}, "old " + name));
        server_.Route("/new/" + name, Reply::Make("HTTP/1.1 200 OK", {}, "new " + name));
        oldPage.push_back(server_.Url("/old/" + name));
        newPage.push_back(server_.Url("/new/" + name));
    }
    server_.Route("/old/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, "old 1.jpg");
    });
    server_.Route("/old", Reply::Page(AlbumPage(oldPage)));
    server_.Route("/new", Reply::Page(AlbumPage(newPage)));
    PasteLink(server_.Url("/old"));
    ChooseFolder(dir_.str());
    const size_t before = server_.RequestCount();
    Click("按钮_下载");
    ASSERT_TRUE(server_.WaitForRequests(before + 4, std::chrono::seconds(10)));  // the whole old page in flight
    PasteLink(server_.Url("/new"));
    gate.Open();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(File(dir_.path(), 1), "old 1.jpg");
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(File(dir_.path(), i), "new " + std::to_string(i) + ".jpg");
    std::set<std::string> asked;
    for (const ReceivedRequest& request : server_.Requests()) asked.insert(request.path);
    for (const char* path : {"/new/2.jpg", "/new/3.jpg", "/new/4.jpg"}) EXPECT_EQ(asked.count(path), 1u) << path;
    EXPECT_EQ(asked.count("/new/1.jpg"), 0u);
}

// The exit clean-up while pictures are in flight, some of them already
// fetched: nothing is written after it, neither a file nor a log line.
TEST_F(DownloadTest, AfterTheExitCleanUpNoPictureFetchedAheadIsStored) {
    Gate gate;
    const std::string link = ServeAlbum("/closing", 4, "/closing/");
    server_.Route("/closing/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(1));
    });
    PasteLink(link);
    ChooseFolder(dir_.str());
    const Text logBefore = Log();
    const size_t before = server_.RequestCount();
    Click("按钮_下载");
    ASSERT_TRUE(server_.WaitForRequests(before + 4, std::chrono::seconds(10)));
    app_->ExitCleanUp();
    gate.Open();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    EXPECT_EQ(Log(), logBefore);
}

// A folder chosen anew while pictures are in flight: each picture lands in
// the folder of its turn, those fetched ahead into the old one included.
TEST_F(DownloadTest, PicturesFetchedAheadLandInTheFolderOfTheirTurn) {
    Gate gate;
    const std::string link = ServeAlbum("/moved", 3, "/moved/");
    server_.Route("/moved/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(1));
    });
    const fs::path first = dir_.path() / "first";
    const fs::path second = dir_.path() / "second";
    fs::create_directory(first);
    fs::create_directory(second);
    PasteLink(link);
    ChooseFolder(first.string());
    const size_t before = server_.RequestCount();
    Click("按钮_下载");
    ASSERT_TRUE(server_.WaitForRequests(before + 3, std::chrono::seconds(10)));
    ChooseFolder(second.string());
    gate.Open();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(File(first, 1), PictureBytes(1));
    EXPECT_FALSE(fs::exists(first / "2.jpg"));
    EXPECT_FALSE(fs::exists(second / "1.jpg"));
    for (int i = 2; i <= 3; ++i) EXPECT_EQ(File(second, i), PictureBytes(i)) << i;
    EXPECT_EQ(server_.RequestCount(), before + 3);  // moved, not fetched again
}

// The mode is tested for the folder box's folder, and then again, as it is
// by then, for the new folder. A mode changed while picture 1 goes into the
// folder box's folder sends it into the new folder as well, fetched again; a
// mode changed while it goes into the new folder is too late for the folder
// box's test of picture 1. Either way the log gets one line per picture.
TEST_F(DownloadTest, AModeChangedWhileAPictureIsStoredIsTestedAgainForTheNextFolder) {
    struct Case {
        const char* why;
        bool startInNewFolder;  // else in the folder box's folder
        std::set<int> inBoxFolder;
        std::set<int> inNewFolder;
        size_t fetchesOfPicture1;
    };
    const Case cases[] = {
        {"folder box, then new folder: picture 1 goes into both", false, {1}, {1, 2, 3}, 2},
        {"new folder, then folder box: picture 1 only into the new one", true, {2, 3}, {1}, 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Gate gate;
        const std::string stem = "/mode" + std::to_string(++round) + "/";
        const std::string link = ServeAlbum("/mode" + std::to_string(round), 3, stem);
        server_.Route(stem + "1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
            wait();
            return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(1));
        });
        const TempDir box;
        const fs::path newFolder = box.path() / "new";
        PasteLink(link);
        ChooseFolder(box.str());
        const size_t before = server_.RequestCount();
        if (c.startInNewFolder) {
            DialogScript script;
            script.Then(DialogScript::TypeName("new"));
            Click("按钮_下载新");
            ASSERT_TRUE(script.Finished());
        } else {
            fs::create_directory(newFolder);
            app_->State().SetNewFolderPath(newFolder.string());
            Click("按钮_下载");
        }
        // Picture 1 is held at the server: the worker is storing it.
        ASSERT_TRUE(server_.WaitForRequests(before + 3, std::chrono::seconds(10)));
        app_->State().SetDownloadMode(c.startInNewFolder ? kModeNormal : kModeNewFolder);
        const Text logBefore = Log();
        gate.Open();
        ASSERT_TRUE(WaitForWorkers());

        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const bool inBox = c.inBoxFolder.count(i) == 1;
            const bool inNew = c.inNewFolder.count(i) == 1;
            EXPECT_EQ(fs::exists(box.path() / (std::to_string(i) + ".jpg")), inBox);
            EXPECT_TRUE(!inBox || File(box.path(), i) == PictureBytes(i)) << "not the served bytes";
            EXPECT_EQ(fs::exists(newFolder / (std::to_string(i) + ".jpg")), inNew);
            EXPECT_TRUE(!inNew || File(newFolder, i) == PictureBytes(i)) << "not the served bytes";
        }
        size_t fetches = 0;
        for (const ReceivedRequest& request : server_.Requests()) fetches += request.path == stem + "1.jpg";
        EXPECT_EQ(fetches, c.fetchesOfPicture1);
        EXPECT_EQ(Log(), DownloadedLines(1, 3) + logBefore);
    }
}

}  // namespace
}  // namespace ardelon::test

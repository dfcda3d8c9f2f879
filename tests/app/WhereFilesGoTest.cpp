// SPDX-License-Identifier: MIT
// Where the window's downloads put their files: only into a folder the user
// chose or named, and never over a picture with nothing.
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/Gate.h"
#include "tests/support/StoredPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

class WhereFilesGoTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app_->SetDownloadObserver(&stored_);
    }
    void ChooseFolder(const std::string& utf8Folder) {
        DialogScript script;
        script.Then(DialogScript::TypeFolder(utf8Folder));
        Click("按钮_浏览");
        ASSERT_TRUE(script.Finished());
    }
    void Click(const char* button) { Control<QPushButton>(button)->click(); }
    // Every stored path lies in `folder`.
    void ExpectAllStoredIn(const fs::path& folder) {
        for (const std::string& path : stored_.Paths()) {
            EXPECT_EQ(path.rfind(folder.string() + "/", 0), 0u) << path << " lies outside " << folder;
        }
    }

    StoredPaths stored_;
    TestHttpServer server_;
    TempDir dir_;
};

// 下载到指定并新建文件夹存储 sets the mode to the new folder's before the new
// folder's path is known. A download already running that reaches its next
// pictures while the name dialog is still open has no folder for them: it
// stores them nowhere (not as "/2.jpg" in the root) and still logs them.
TEST_F(WhereFilesGoTest, PicturesDueWhileTheNameDialogIsOpenGoNowhere) {
    Gate gate;
    const std::string link = ServeAlbum(server_, "/album", 3, "/held/");
    server_.Route("/held/1.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(1));
    });
    PasteLink(link);
    ChooseFolder(dir_.str());
    const size_t before = server_.RequestCount();
    Click("按钮_下载");
    ASSERT_TRUE(server_.WaitForRequests(before + 3, std::chrono::seconds(10)));

    // The first download ends while the name dialog waits for its answer.
    const Text logBefore = Log();
    DialogScript script;
    script.Then([this, &gate](QDialog* dialog) {
        gate.Open();
        ASSERT_TRUE(WaitForWorkers());
        DialogScript::TypeName("n")(dialog);
    });
    Click("按钮_下载新");
    ASSERT_TRUE(WaitForWorkers());
    ASSERT_TRUE(script.Finished());

    ExpectAllStoredIn(dir_.path());
    EXPECT_EQ(ReadFileBytes(dir_.path() / "1.jpg"), PictureBytes(1));
    EXPECT_FALSE(fs::exists(dir_.path() / "2.jpg"));
    EXPECT_FALSE(fs::exists(dir_.path() / "3.jpg"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ReadFileBytes(dir_.path() / "n" / (std::to_string(i) + ".jpg")), PictureBytes(i));
    // Each download logged all three.
    const std::string lines = kDownloaded + "3" + kPiece + kDownloaded + "2" + kPiece + kDownloaded + "1" + kPiece;
    EXPECT_EQ(Log(), lines + lines + logBefore);
}

// The same album downloaded again once its pictures no longer come (the
// server closes every picture's connection unanswered, as when offline): the
// pictures of the first run stay, and the log still counts every picture.
TEST_F(WhereFilesGoTest, ADownloadThatFetchesNothingKeepsThePicturesThere) {
    PasteLink(ServeAlbum(server_, "/album", 2));
    ChooseFolder(dir_.str());
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    for (int i = 1; i <= 2; ++i) server_.Route("/p/" + std::to_string(i) + ".jpg", Reply::Raw(""));
    const Text logBefore = Log();
    Click("按钮_下载");
    ASSERT_TRUE(WaitForWorkers());
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(ReadFileBytes(dir_.path() / (std::to_string(i) + ".jpg")), PictureBytes(i)) << i;
    EXPECT_EQ(Log(), kDownloaded + "2" + kPiece + kDownloaded + "1" + kPiece + logBefore);
}

// A name that is not one folder inside the chosen one ("..", say, which
// would put the pictures over the files of the chosen folder's parent) is
// refused with a message, and the name is asked again.
TEST_F(WhereFilesGoTest, ANameThatLeavesTheChosenFolderIsAskedAgain) {
    PasteLink(ServeAlbum(server_, "/album", 1));
    const fs::path chosen = dir_.path() / "chosen";
    fs::create_directory(chosen);
    ChooseFolder(chosen.string());
    for (const char* name : {"..", ".", "a/b", "../up", "/"}) {
        SCOPED_TRACE(name);
        DialogScript script;
        script.Then(DialogScript::TypeName(name));
        script.Then(DialogScript::PressOk());
        script.Then(DialogScript::TypeName("ok"));
        Click("按钮_下载新");
        ASSERT_TRUE(WaitForWorkers());
        ASSERT_TRUE(script.Finished());
        ASSERT_EQ(script.Seen().size(), 3u);
        EXPECT_EQ(script.Seen()[1].kind, "message");
        EXPECT_EQ(script.Seen()[1].title, "警告");
        EXPECT_EQ(script.Seen()[1].text, "文件夹名不能是“.”或“..”，也不能含有“/”");
        EXPECT_EQ(script.Seen()[2].kind, "input");
        EXPECT_EQ(ReadFileBytes(chosen / "ok" / "1.jpg"), PictureBytes(1));
        EXPECT_FALSE(fs::exists(dir_.path() / "1.jpg"));
        EXPECT_FALSE(fs::exists(chosen / "1.jpg"));
        fs::remove_all(chosen / "ok");
    }
}

// A character that code page 936 lacks would come as "?": a folder chosen
// or a name typed with one would be another folder. The folder is refused
// and asked for again; so is the name.
TEST_F(WhereFilesGoTest, AFolderOrNameOutsideTheCodePageIsAskedAgain) {
    PasteLink(ServeAlbum(server_, "/album", 1));
    const fs::path umlaut = dir_.path() / fs::u8path("Schöne");
    fs::create_directory(umlaut);
    fs::create_directory(dir_.path() / "Sch?ne");
    {
        DialogScript script;
        script.Then(DialogScript::TypeFolder(umlaut.string()));
        script.Then(DialogScript::PressOk());
        script.Then(DialogScript::Cancel());
        Click("按钮_浏览");
        ASSERT_TRUE(script.Finished());
        ASSERT_EQ(script.Seen().size(), 3u);
        EXPECT_EQ(script.Seen()[1].kind, "message");
        EXPECT_EQ(script.Seen()[1].text, "该文件夹的路径含有无法表示的字符，请另选一个文件夹");
        EXPECT_EQ(script.Seen()[2].kind, "folder");
        EXPECT_EQ(runTime_->ControlText(kFolderBox), "");
    }
    ChooseFolder(dir_.str());
    {
        DialogScript script;
        script.Then(DialogScript::TypeName("Schöne"));
        script.Then(DialogScript::PressOk());
        script.Then(DialogScript::TypeName("ok"));
        Click("按钮_下载新");
        ASSERT_TRUE(WaitForWorkers());
        ASSERT_TRUE(script.Finished());
        ASSERT_EQ(script.Seen().size(), 3u);
        EXPECT_EQ(script.Seen()[1].text, "文件夹名含有无法表示的字符，请换一个名字");
        EXPECT_EQ(ReadFileBytes(dir_.path() / "ok" / "1.jpg"), PictureBytes(1));
    }
    EXPECT_TRUE(fs::is_empty(dir_.path() / "Sch?ne"));
    EXPECT_TRUE(fs::is_empty(umlaut));
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// Downloads in the window against servers and folders that misbehave: what
// each picture file keeps, that nothing outside the chosen folder is touched,
// and that the window goes on answering.
#include <QPushButton>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/Gate.h"
#include "tests/support/SelfSignedTlsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// Every entry under `root`, recursively, with its kind and size: what tells a
// folder before a download from the same folder after it.
std::set<std::string> Listing(const fs::path& root) {
    std::set<std::string> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        std::string entry = fs::relative(it->path(), root).string();
        if (fs::is_symlink(status)) {
            entry += " -> " + fs::read_symlink(it->path()).string();
        } else if (fs::is_regular_file(status)) {
            entry += " " + std::to_string(fs::file_size(it->path()));
        } else {
            entry += fs::is_directory(status) ? "/" : " (other)";
        }
        entries.insert(entry);
    }
    return entries;
}

// What Listing shows of a folder `name` holding 1.jpg to n.jpg of the given
// sizes, and nothing else.
std::set<std::string> FolderOfPictures(const std::string& name, const std::vector<std::size_t>& sizes) {
    std::set<std::string> entries{name + "/"};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        entries.insert(name + "/" + std::to_string(i + 1) + ".jpg " + std::to_string(sizes[i]));
    return entries;
}

// Picture bytes compared without printing them all.
::testing::AssertionResult SameBytes(const std::string& stored, const std::string& expected) {
    if (stored == expected) return ::testing::AssertionSuccess();
    const auto diff = std::mismatch(stored.begin(), stored.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure() << "holds " << stored.size() << " bytes instead of " << expected.size()
                                         << ", differing from byte " << (diff.first - stored.begin());
}

// A small tmpfs mounted on a fresh folder for the length of a test; only root
// may mount one. Unmounted (lazily, should a file still be open) when it goes.
class Tmpfs {
public:
    explicit Tmpfs(const fs::path& where, const char* size) : where_(where) {
        fs::create_directory(where_);
        options_ = std::string("size=") + size + ",mode=0755";
        if (geteuid() != 0) {
            why_ = "mounting a tmpfs needs root";
        } else if (mount("tmpfs", where_.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
            why_ = std::string("mount: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    ~Tmpfs() {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }
    bool MakeReadOnly() {
        return mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
    }

private:
    fs::path where_;
    std::string options_;
    std::string why_;
    bool mounted_ = false;
};

class DownloadFaultsTest : public WindowFixture {
protected:
    std::string ServeAlbum(const std::string& page, const std::vector<std::size_t>& sizes,
                           const std::string& stem = "/p/") {
        return test::ServeAlbum(server_, page, sizes, stem);
    }
    void Click(const char* button) { Control<QPushButton>(button)->click(); }
    // The folder box set as the folder browser would set it, then 按钮_下载.
    void DownloadInto(const Text& folder) {
        runTime_->SetControlText(kFolderBox, folder);
        Click("按钮_下载");
    }
    static std::string File(const fs::path& folder, int i) {
        return ReadFileBytes(folder / (std::to_string(i) + ".jpg"));
    }
    std::size_t DownloadLines() const {
        const Text log = Log();
        std::size_t lines = 0;
        for (auto at = log.find(kDownloaded); at != Text::npos; at = log.find(kDownloaded, at + 1)) ++lines;
        return lines;
    }
    // The window still answers: a link pasted now is fetched, counted and logged.
    void ExpectWindowResponds() {
        const Text before = Log();
        PasteLink(ServeAlbum("/still-there", {10, 10}, "/still/"));
        EXPECT_EQ(Log(), before + kFound + "2" + kPictures);
    }
    // Nothing named like a picture, or like what a hostile page might have
    // tried, in the program's current folder, a fresh one of the test's own.
    static void ExpectCurrentFolderUntouched() {
        for (const auto& entry : fs::directory_iterator(fs::current_path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(entry.path().extension(), ".jpg") << name;
            EXPECT_EQ(name.find("pwned"), std::string::npos) << name;
        }
    }

    TestHttpServer server_;
    TempDir root_;
    TempDir current_;
    CurrentFolder inCurrent_{current_.path()};
};

enum class Where {
    Server,         // the row's reply, at its own path on a test server
    Refused,        // a loopback port where nobody listens
    SelfSignedTls,  // a TLS server with a certificate nobody vouches for
    Literal,        // the row's address as it stands
};

struct PictureFault {
    const char* what = "";
    Reply reply = {};
    std::string kept = {};  // what the picture's file holds afterwards
    Where where = Where::Server;
    std::string address = {};
};

// A chunked picture whose trailer lines then go on as fast as they can.
Reply EndlessTrailers(const std::string& picture) {
    Reply reply;
    reply.headers = {"Transfer-Encoding: chunked"};
    reply.stream = [picture](const Reply::Send& send, const Reply::Pause&) {
        char size[20];
        std::snprintf(size, sizeof size, "%zx\r\n", picture.size());
        if (!send(size + picture + "\r\n0\r\n")) return;
        std::string lines;
        for (int i = 0; i < 100; ++i) lines += "X-Trailer: " + std::string(100, 't') + "\r\n";
        while (send(lines)) {
        }
    };
    return reply;
}

Reply Cut(Reply reply, std::size_t bytes, bool reset = false) {
    reply.closeAfter = bytes;
    reply.reset = reset;
    return reply;
}

// One album of every fault; one picture file per fault. The body is stored
// whatever the status; a transfer that breaks off keeps what came before;
// nothing is fetched but http and https, also through a redirect.
TEST_F(DownloadFaultsTest, EachFaultyPictureKeepsWhatArrived) {
    const std::string whole = PictureBytes(7, 20000);
    const std::string picture = PictureBytes(8);
    // Chunks of 4096 bytes go out as "1000" CR LF, the bytes, CR LF.
    const std::size_t chunk = 4 + 2 + 4096 + 2;
    std::vector<std::string> hugeHeaders;
    for (int i = 0; i < 320; ++i)
        hugeHeaders.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f'));
    const PictureFault faults[] = {
        {.what = "connection refused", .kept = "", .where = Where::Refused},
        {.what = "a self-signed certificate", .kept = "", .where = Where::SelfSignedTls},
        {.what = "reset before the status line", .reply = Cut(Reply::Raw(""), 0, true), .kept = ""},
        {.what = "closed before the status line", .reply = Reply::Raw(""), .kept = ""},
        {.what = "reset right after the header lines",
         .reply = Cut(Reply::Make("HTTP/1.1 200 OK", {}, whole), 0, true),
         .kept = ""},
        {.what = "reset in the middle of the body",
         .reply = Cut(Reply::Make("HTTP/1.1 200 OK", {}, whole), 5000, true),
         .kept = whole.substr(0, 5000)},
        {.what = "a body shorter than its Content-Length",
         .reply = Cut(Reply::Make("HTTP/1.1 200 OK", {}, whole), 5000),
         .kept = whole.substr(0, 5000)},
        {.what = "a Content-Length of a terabyte, then a close",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n" + whole),
         .kept = whole},
        {.what = "a chunked body cut inside its third chunk",
         .reply = Cut(Reply::Chunked(whole, 4096, "image/jpeg"), 2 * chunk + 6 + 100),
         .kept = whole.substr(0, 2 * 4096 + 100)},
        {.what = "a status line that is not HTTP",
         .reply = Reply::Raw("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n\r\n" + picture),
         .kept = ""},
        {.what = "a header line that is no header",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nno colon at all\r\nContent-Length: " + std::to_string(picture.size()) +
                             "\r\n\r\n" + picture),
         .kept = ""},
        {.what = "binary bytes in a header value",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nX-Binary: \x01\x02\xfe\xff\r\nContent-Length: " +
                             std::to_string(picture.size()) + "\r\n\r\n" + picture),
         .kept = picture},
        {.what = "a header block over 300 KB",
         .reply = Reply::Make("HTTP/1.1 200 OK", hugeHeaders, picture),
         .kept = ""},
        {.what = "a redirect loop", .reply = Reply::Redirect("/loop.jpg", "HTTP/1.1 302 Found", "again"), .kept = ""},
        {.what = "a whole picture", .kept = picture, .where = Where::Literal, .address = server_.Url("/whole.jpg")},
        {.what = "a redirect is followed", .reply = Reply::Redirect("/whole.jpg"), .kept = picture},
        {.what = "a redirect to file:", .reply = Reply::Redirect("file:///etc/passwd"), .kept = ""},
        {.what = "a redirect to ftp:", .reply = Reply::Redirect("ftp://127.0.0.1/p.jpg"), .kept = ""},
        {.what = "a redirect to an unknown scheme",
         .reply = Reply::Redirect("ardelon-x://127.0.0.1/p.jpg"),
         .kept = ""},
        {.what = "404 with a body",
         .reply = Reply::Make("HTTP/1.1 404 Not Found", {}, "no such picture"),
         .kept = "no such picture"},
        {.what = "404 without a body", .reply = Reply::Make("HTTP/1.1 404 Not Found", {}), .kept = ""},
        {.what = "500 with a body",
         .reply = Reply::Make("HTTP/1.1 500 Internal Server Error", {}, "broken"),
         .kept = "broken"},
        {.what = "500 without a body, then closed",
         .reply = Reply::Raw("HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\n"),
         .kept = ""},
        {.what = "an empty body", .reply = Reply::Make("HTTP/1.1 200 OK", {}), .kept = ""},
        {.what = "an address met before is fetched again",
         .kept = picture,
         .where = Where::Literal,
         .address = server_.Url("/whole.jpg")},
        {.what = "a relative address", .kept = "", .where = Where::Literal, .address = "pictures/1.jpg"},
        {.what = "a local file", .kept = "", .where = Where::Literal, .address = "file:///etc/passwd"},
        {.what = "an ftp address", .kept = "", .where = Where::Literal, .address = "ftp://127.0.0.1/p.jpg"},
        // Only chunked is undone: a picture in another transfer coding is
        // refused before its body, whatever libcurl would inflate it to.
        {.what = "gzip as a transfer coding",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nbytes\r\n0\r\n\r\n"),
         .kept = ""},
        {.what = "gzip as the Content-Encoding is stored as it came",
         .reply = Reply::Make("HTTP/1.1 200 OK", {"Content-Encoding: gzip"}, picture),
         .kept = picture},
        {.what = "trailer lines without end", .reply = EndlessTrailers(picture), .kept = picture},
        {.what = "an address with spaces and Chinese characters, as a browser sends it",
         .kept = picture,
         .where = Where::Literal,
         .address = server_.Url("/my picture \xd6\xd0.jpg")},
    };

    server_.Route("/whole.jpg", Reply::Make("HTTP/1.1 200 OK", {}, picture));
    // echo -n 中 | iconv -t UTF-8 | xxd: e4 b8 ad
    server_.Route("/my%20picture%20%E4%B8%AD.jpg", Reply::Make("HTTP/1.1 200 OK", {}, picture));
    server_.Route("/loop.jpg", Reply::Redirect("/loop.jpg", "HTTP/1.1 302 Found", "again"));
    SelfSignedTlsServer tls;
    ASSERT_TRUE(tls.Running()) << "openssl could not start a TLS server";
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.Url("/x.jpg");
    }
    std::vector<std::string> addresses;
    for (const PictureFault& fault : faults) {
        const std::string path = "/fault" + std::to_string(addresses.size() + 1) + ".jpg";
        switch (fault.where) {
            case Where::Server:
                server_.Route(path, fault.reply);
                addresses.push_back(server_.Url(path));
                break;
            case Where::Refused:
                addresses.push_back(refused);
                break;
            case Where::SelfSignedTls:
                addresses.push_back(tls.Url(path));
                break;
            case Where::Literal:
                addresses.push_back(fault.address);
                break;
        }
    }
    server_.Route("/album", Reply::Page(AlbumPage(addresses)));
    PasteLink(server_.Url("/album"));
    const fs::path folder = root_.path() / "album";
    fs::create_directory(folder);
    DownloadInto(folder.string());
    ASSERT_TRUE(WaitForWorkers());

    int i = 0;
    std::vector<std::size_t> sizes;
    for (const PictureFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        EXPECT_TRUE(SameBytes(File(folder, ++i), fault.kept));
        sizes.push_back(fault.kept.size());
    }
    EXPECT_EQ(Listing(root_.path()), FolderOfPictures("album", sizes));
    EXPECT_EQ(DownloadLines(), std::size(faults));
    ExpectWindowResponds();
}

// Pictures have no time-out: a server that stalls holds its worker until the
// connection ends, and nothing else. Meanwhile the window analyses links and
// other workers download; once the server goes, the held pictures keep what
// came before the stall.
TEST_F(DownloadFaultsTest, AStallingPictureHoldsOnlyItsOwnWorker) {
    const std::string whole = PictureBytes(9, 20000);
    Reply midBody = Reply::Make("HTTP/1.1 200 OK", {}, whole);
    midBody.stallAfter = 5000;
    struct Stall {
        const char* what;
        Reply reply;
        std::string kept;
    };
    const Stall stalls[] = {
        {"a stall before the status line", Reply::Stall(), ""},
        {"a stall in the middle of the body", midBody, whole.substr(0, 5000)},
    };
    auto stalling = std::make_unique<TestHttpServer>();
    std::vector<fs::path> folders;
    for (const Stall& stall : stalls) {
        const std::string tag = std::to_string(folders.size() + 1);
        stalling->Route("/stall" + tag + ".jpg", stall.reply);
        server_.Route("/album" + tag, Reply::Page(AlbumPage({stalling->Url("/stall" + tag + ".jpg")})));
        folders.push_back(root_.path() / ("stalled" + tag));
        fs::create_directory(folders.back());
        const std::size_t before = stalling->RequestCount();
        PasteLink(server_.Url("/album" + tag));
        DownloadInto(folders.back().string());
        ASSERT_TRUE(stalling->WaitForRequests(before + 1, std::chrono::seconds(20)));
    }

    // Both workers are held. The window goes on: a new album is analysed and
    // downloaded whole by a third worker.
    const fs::path other = root_.path() / "other";
    fs::create_directory(other);
    PasteLink(ServeAlbum("/album3", {3000, 3000, 3000}));
    DownloadInto(other.string());
    ASSERT_TRUE(WaitUntil([&] { return DownloadLines() == 3; }));
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(SameBytes(File(other, i), PictureBytes(i))) << i;
    ExpectWindowResponds();
    EXPECT_TRUE(WaitUntil([&] { return runTime_->RunningThreads() == 2; }));

    // The stalling server goes; the held workers store what they got and walk
    // on through the matches that the window holds now.
    stalling.reset();
    ASSERT_TRUE(WaitForWorkers());
    for (std::size_t k = 0; k < std::size(stalls); ++k) {
        SCOPED_TRACE(stalls[k].what);
        ASSERT_TRUE(fs::exists(folders[k] / "1.jpg"));
        EXPECT_TRUE(SameBytes(File(folders[k], 1), stalls[k].kept));
    }
}

// ---- File-system faults -------------------------------------------------

TEST_F(DownloadFaultsTest, AFolderDeletedDuringTheDownloadIsNotMadeAgain) {
    Gate gate;
    PasteLink(ServeAlbum("/album", {3000, 3000, 3000, 3000}));
    server_.Route("/p/2.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(2));
    });
    const fs::path folder = root_.path() / "chosen";
    fs::create_directory(folder);
    WriteFileBytes(root_.path() / "beside.txt", "the user's");
    const auto before = server_.RequestCount();
    DownloadInto(folder.string());
    ASSERT_TRUE(server_.WaitForRequests(before + 2, std::chrono::seconds(20)));  // held at picture 2
    // The pictures after it are in flight by now; picture 1 lands meanwhile.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "1.jpg"); }));
    EXPECT_TRUE(SameBytes(File(folder, 1), PictureBytes(1)));
    fs::remove_all(folder);
    gate.Open();
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Listing(root_.path()), std::set<std::string>{"beside.txt 10"});
    EXPECT_EQ(DownloadLines(), 4u);
    ExpectCurrentFolderUntouched();
    ExpectWindowResponds();
}

// A folder that cannot be written: a read-only tmpfs for root (who may write
// anywhere else), a folder without write permission for anyone else. The
// user's own 1.jpg there stays as it was.
TEST_F(DownloadFaultsTest, AReadOnlyFolderKeepsWhatItHeld) {
    const fs::path folder = root_.path() / "read-only";
    std::unique_ptr<Tmpfs> tmpfs;
    struct WritableAgain {  // so that the folder can be removed afterwards
        fs::path folder;
        ~WritableAgain() {
            std::error_code ignored;
            if (!folder.empty()) fs::permissions(folder, fs::perms::owner_all, ignored);
        }
    } writableAgain;
    if (geteuid() == 0) {
        tmpfs = std::make_unique<Tmpfs>(folder, "64k");
        ASSERT_TRUE(tmpfs->Mounted()) << tmpfs->WhyNot();
        WriteFileBytes(folder / "1.jpg", "the user's picture");
        ASSERT_TRUE(tmpfs->MakeReadOnly()) << std::strerror(errno);
    } else {
        fs::create_directory(folder);
        WriteFileBytes(folder / "1.jpg", "the user's picture");
        fs::permissions(folder / "1.jpg", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        writableAgain.folder = folder;
    }
    const auto listing = Listing(root_.path());
    PasteLink(ServeAlbum("/album", {3000, 3000, 3000}));
    DownloadInto(folder.string());
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_EQ(ReadFileBytes(folder / "1.jpg"), "the user's picture");
    EXPECT_EQ(Listing(root_.path()), listing);
    EXPECT_EQ(DownloadLines(), 3u);
    ExpectCurrentFolderUntouched();
}

// A full disk: a picture that no longer fits stores nothing, rather than a
// cut picture that looks whole; the ones that fit are whole.
TEST_F(DownloadFaultsTest, APictureThatDoesNotFitStoresNothing) {
    const fs::path folder = root_.path() / "full";
    Tmpfs tmpfs(folder, "1m");
    if (!tmpfs.Mounted()) GTEST_SKIP() << "no small disk to fill: " << tmpfs.WhyNot();
    // Three pictures fill three quarters of the disk; the fourth does not fit
    // into the rest; the fifth, small, fits into what the fourth left free.
    const std::vector<std::size_t> sizes = {300 << 10, 300 << 10, 300 << 10, 300 << 10, 10 << 10};
    PasteLink(ServeAlbum("/album", sizes));
    DownloadInto(folder.string());
    ASSERT_TRUE(WaitForWorkers());

    for (int i : {1, 2, 3, 5}) EXPECT_TRUE(SameBytes(File(folder, i), PictureBytes(i, sizes[i - 1]))) << i;
    EXPECT_FALSE(fs::exists(folder / "4.jpg"));
    EXPECT_EQ(DownloadLines(), 5u);
    ExpectWindowResponds();
}

// Folder names that a shell or an option parser would read otherwise, as the
// chosen folder and as the name of a new sub-folder.
TEST_F(DownloadFaultsTest, FolderNamesAreTakenAsTheyAre) {
    struct Name {
        const char* utf8;
        const char* gbk;
    };
    const Name names[] = {
        {"-相册 第一辑", "-\xcf\xe0\xb2\xe1 \xb5\xda\xd2\xbb\xbc\xad"},
        {"--new-folder", "--new-folder"},
        {"  two  spaces  ", "  two  spaces  "},
        {"it's \"quoted\"", "it's \"quoted\""},
        {"$(touch pwned); `touch pwned` | * ?", "$(touch pwned); `touch pwned` | * ?"},
    };
    PasteLink(ServeAlbum("/album", {3000, 3000}));
    for (const Name& name : names) {
        SCOPED_TRACE(name.utf8);
        TempDir root;
        const fs::path chosen = root.path() / fs::u8path(name.utf8);
        fs::create_directory(chosen);
        DownloadInto(root.str() + "/" + name.gbk);
        ASSERT_TRUE(WaitForWorkers());
        EXPECT_EQ(Listing(root.path()), FolderOfPictures(chosen.filename().string(), {3000, 3000}));

        // The same name for a new sub-folder of a plain folder.
        TempDir parent;
        runTime_->SetControlText(kFolderBox, parent.str());
        DialogScript script;
        script.Then(DialogScript::TypeName(name.utf8));
        Click("按钮_下载新");
        ASSERT_TRUE(WaitForWorkers());
        EXPECT_EQ(Listing(parent.path()), FolderOfPictures(chosen.filename().string(), {3000, 3000}));
    }
    ExpectCurrentFolderUntouched();
}

// A new folder inside a chosen folder that does not exist: the folder cannot
// be made, so nothing is stored, and no folder is made anywhere.
TEST_F(DownloadFaultsTest, ANewFolderUnderAMissingFolderStoresNothing) {
    PasteLink(ServeAlbum("/album", {3000, 3000, 3000}));
    const fs::path chosen = root_.path() / "chosen";
    fs::create_directory(chosen);
    // The chosen folder's sub-folder "missing" is gone (a name with a "/" is
    // refused by the dialog itself).
    runTime_->SetControlText(kFolderBox, (chosen / "missing").string());
    DialogScript script;
    script.Then(DialogScript::TypeName("sub"));
    Click("按钮_下载新");
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_EQ(Listing(root_.path()), std::set<std::string>{"chosen/"});
    EXPECT_EQ(DownloadLines(), 3u);
    ExpectCurrentFolderUntouched();
}

// ---- What the program writes ------------------------------------------------

// Entries already named like a picture but no plain file: a link pointing
// out of the folder, a link pointing nowhere, a pipe, a folder. None is
// written through or replaced, and none holds the worker up.
TEST_F(DownloadFaultsTest, OnlyPlainFilesInTheFolderAreWritten) {
    const fs::path folder = root_.path() / "chosen";
    fs::create_directory(folder);
    WriteFileBytes(root_.path() / "outside.txt", "the user's");
    fs::create_symlink("../outside.txt", folder / "1.jpg");
    fs::create_symlink("../made-through-a-link", folder / "2.jpg");
    ASSERT_EQ(mkfifo((folder / "3.jpg").c_str(), 0644), 0);
    fs::create_directory(folder / "4.jpg");
    WriteFileBytes(folder / "4.jpg" / "kept", "inside");
    const auto listing = Listing(root_.path());
    PasteLink(ServeAlbum("/album", {3000, 3000, 3000, 3000, 3000}));
    DownloadInto(folder.string());
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_EQ(ReadFileBytes(root_.path() / "outside.txt"), "the user's");
    std::set<std::string> expected = listing;
    expected.insert("chosen/5.jpg 3000");
    EXPECT_EQ(Listing(root_.path()), expected);
    EXPECT_TRUE(SameBytes(File(folder, 5), PictureBytes(5)));
    EXPECT_EQ(DownloadLines(), 5u);
}

// Addresses that try to choose the file's name, or to run something: every
// picture is stored as its number in the chosen folder and nowhere else.
TEST_F(DownloadFaultsTest, FileNamesNeverComeFromThePage) {
    const std::string picture = PictureBytes(3);
    const Reply named = Reply::Make(
        "HTTP/1.1 200 OK", {"Content-Type: image/jpeg", "Content-Disposition: attachment; filename=\"../../pwned.sh\""},
        picture);
    server_.Route("/pwned.sh", named);
    server_.Route("/p.jpg", named);
    const std::string base = "http://" + server_.HostPort();
    const std::string addresses[] = {
        base + "/a/b/../../../pwned.sh",
        base + "/%2e%2e/%2e%2e/pwned.sh",
        base + "/p.jpg?name=../../pwned.sh",
        base + "/p.jpg;$(touch pwned)",
        base + "/p.jpg`touch pwned`",
        base + "/p.jpg\x1b]0;pwned\x07",
        "/etc/passwd",
        "\\\\server\\share\\pwned.jpg",
        "$(touch pwned)",
    };
    server_.Route("/album",
                  Reply::Page(AlbumPage(std::vector<std::string>(std::begin(addresses), std::end(addresses)))));
    PasteLink(server_.Url("/album"));
    const fs::path folder = root_.path() / "chosen";
    fs::create_directory(folder);
    DownloadInto(folder.string());
    ASSERT_TRUE(WaitForWorkers());

    std::set<std::string> expected{"chosen/"};
    for (std::size_t i = 1; i <= std::size(addresses); ++i) {
        const std::string file = "chosen/" + std::to_string(i) + ".jpg ";
        expected.insert(file + std::to_string(fs::file_size(folder / (std::to_string(i) + ".jpg"))));
    }
    EXPECT_EQ(Listing(root_.path()), expected);
    EXPECT_TRUE(SameBytes(File(folder, 1), picture));  // dot segments change only what is fetched
    ExpectCurrentFolderUntouched();
}

// A picture address with a user name and password: they go to the host they
// were written for and to no other that it redirects to, and appear in no
// text of the window.
TEST_F(DownloadFaultsTest, CredentialsInAnAddressStayWithItsHost) {
    TestHttpServer other;
    other.Route("/q.jpg", Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(4)));
    server_.Route("/p.jpg", Reply::Redirect(other.Url("/q.jpg")));
    server_.Route("/album", Reply::Page(AlbumPage({"http://user:secret@" + server_.HostPort() + "/p.jpg"})));
    PasteLink(server_.Url("/album"));
    DownloadInto(root_.str());
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_TRUE(SameBytes(File(root_.path(), 1), PictureBytes(4)));
    ASSERT_EQ(other.RequestCount(), 1u);
    EXPECT_EQ(other.LastRequest().raw.find("secret"), std::string::npos);
    EXPECT_EQ(other.LastRequest().Header("Authorization"), "");
    EXPECT_EQ(Log().find("secret"), Text::npos);
}

}  // namespace
}  // namespace ardelon::test

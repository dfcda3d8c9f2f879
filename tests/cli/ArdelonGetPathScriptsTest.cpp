// SPDX-License-Identifier: MIT
// Folders and file names in any script: FOLDER, -P DIR, --new-folder=NAME,
// the folders of several albums after their links or their pages' titles,
// and --names original. Each file lands under the UTF-8 name the user or the
// page gave, never a "?" or "_" for a character GBK cannot hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

struct ScriptName {
    const char* script;
    std::string name;     // UTF-8, as written here
    std::string encoded;  // urllib.parse.quote(name.encode("utf-8"), safe="") in Python
};

// Scripts code page 936 cannot hold, and one it can, as a control.
const ScriptName kNames[] = {
    {"Hangul", "한국어 사진", "%ED%95%9C%EA%B5%AD%EC%96%B4%20%EC%82%AC%EC%A7%84"},
    {"emoji with a variation selector", "😀🏖️", "%F0%9F%98%80%F0%9F%8F%96%EF%B8%8F"},
    {"Cyrillic", "Привет", "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
    {"Thai", "สวัสดี", "%E0%B8%AA%E0%B8%A7%E0%B8%B1%E0%B8%AA%E0%B8%94%E0%B8%B5"},
    {"Arabic", "مرحبا", "%D9%85%D8%B1%D8%AD%D8%A8%D8%A7"},
    {"combining marks, not composed", "e\xCC\x81te\xCC\x81", "e%CC%81te%CC%81"},
    {"Latin", "Schöne", "Sch%C3%B6ne"},
    {"Han", "相册", "%E7%9B%B8%E5%86%8C"},
};

// FOLDER there already, FOLDER made with its parents, -P DIR and a new
// sub-folder NAME: the pictures land in the folder of that name.
TEST_F(ArdelonGetTest, FoldersAndNewFolderNamesInAnyScriptHoldThePictures) {
    const std::string album = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB")});
    int k = 0;
    for (const ScriptName& c : kNames) {
        SCOPED_TRACE(c.script);
        const fs::path root = temp_.path() / ("case" + std::to_string(++k));
        fs::create_directory(root);
        const fs::path existing = root / c.name;
        fs::create_directory(existing);
        const fs::path made = root / ("made-" + c.name) / c.name;
        const fs::path prefix = root / ("prefix-" + c.name);
        fs::create_directory(prefix);
        struct Way {
            std::vector<std::string> args;
            fs::path where;  // the folder that gets the pictures
        };
        const Way ways[] = {
            {{album, existing.string()}, existing},
            {{album, made.string()}, made},
            {{"-P", prefix.string(), album}, prefix},
            {{"--new-folder=" + c.name, album, existing.string()}, existing / c.name},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.where.string());
            const ProgramRun run = Get(way.args);
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(run.out, ExpectedOutput(2, 2));
            EXPECT_EQ(ReadFileBytes(way.where / "1.jpg"), kJpeg);
            EXPECT_EQ(ReadFileBytes(way.where / "2.jpg"), "BB");
        }
        EXPECT_EQ(Entries(existing), (std::set<std::string>{"1.jpg", "2.jpg", c.name}));
    }
}

// The folder of each album is named after its link, whether the link was
// written percent-encoded or in its own script.
TEST_F(ArdelonGetTest, AlbumFoldersAfterLinksInAnyScript) {
    const std::string picture = Picture("a.jpg", kJpeg);
    std::vector<std::string> args;
    std::vector<std::string> folders;
    bool raw = false;
    for (const ScriptName& c : kNames) {
        server_.Route("/" + c.encoded, Reply::Page("<html>" + PictureElement(picture) + "</html>"));
        args.push_back(server_.Url("/") + (raw ? c.name : c.encoded));
        folders.push_back("127.0.0.1_" + c.name);
        raw = !raw;
    }
    args.push_back(folder_.string());
    const ProgramRun run = Get(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::string expectedOut;
    for (size_t k = 0; k < folders.size(); ++k) {
        expectedOut += (k == 0 ? "==> " : "\n==> ") + (folder_ / folders[k]).string() + " <==\n" + ExpectedOutput(1, 1);
    }
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(Entries(folder_), std::set<std::string>(folders.begin(), folders.end()));
    for (const std::string& name : folders) EXPECT_EQ(ReadFileBytes(folder_ / name / "1.jpg"), kJpeg) << name;
}

// --album-name title: the folders of several albums, and the new folder of
// one, after titles of UTF-8 pages in any script.
TEST_F(ArdelonGetTest, AlbumNameTitleKeepsEveryScript) {
    const std::string picture = Picture("a.jpg", kJpeg);
    std::vector<std::string> links;
    std::vector<std::string> titles;
    int k = 0;
    for (const ScriptName& c : kNames) {
        const std::string path = "/titled/" + std::to_string(++k);
        server_.Route(path, Reply::Page("<html><head><meta charset=\"utf-8\"><title>" + c.name +
                                        "</title></head><body>" + PictureElement(picture) + "</body></html>"));
        links.push_back(server_.Url(path));
        titles.push_back(c.name);
    }
    std::vector<std::string> args = {"--album-name", "title"};
    args.insert(args.end(), links.begin(), links.end());
    args.push_back(folder_.string());
    const ProgramRun run = Get(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Entries(folder_), std::set<std::string>(titles.begin(), titles.end()));
    for (const std::string& title : titles) EXPECT_EQ(ReadFileBytes(folder_ / title / "1.jpg"), kJpeg) << title;

    for (size_t n = 0; n < links.size(); ++n) {
        SCOPED_TRACE(titles[n]);
        const fs::path single = temp_.path() / ("single" + std::to_string(n));
        fs::create_directory(single);
        const ProgramRun one = Get({"--album-name", "title", "--new-folder", links[n], single.string()});
        EXPECT_EQ(one.exitStatus, 0) << one.err;
        EXPECT_EQ(Entries(single), (std::set<std::string>{titles[n]}));
        EXPECT_EQ(ReadFileBytes(single / titles[n] / "1.jpg"), kJpeg);
    }
}

// --names original: each file after the last segment of its address,
// decoded as Python's urllib.parse.unquote decodes it.
TEST_F(ArdelonGetTest, OriginalNamesKeepEveryScript) {
    std::vector<std::string> addresses;
    std::set<std::string> expected;
    int k = 0;
    for (const ScriptName& c : kNames) {
        const std::string bytes = "picture " + std::to_string(++k);
        addresses.push_back(Picture(c.encoded + ".png", bytes));
        expected.insert(c.name + ".png");
    }
    // 100 Hangul syllables (300 bytes) are cut at a character's end to
    // 66 (198 bytes), which a file name of at most 255 bytes holds.
    std::string longName, cutName;
    for (int i = 0; i < 100; ++i) longName += "%ED%95%9C";
    for (int i = 0; i < 66; ++i) cutName += "한";
    addresses.push_back(Picture(longName + ".jpg", "long"));
    expected.insert(cutName + ".jpg");
    // A right-to-left override would show "photoexe.jpg": it becomes "_",
    // and the name, no picture's, keeps the default extension.
    addresses.push_back(Picture("photo%E2%80%AEgpj.exe", "override"));
    expected.insert("photo_gpj.exe.jpg");

    const std::string album = Album(addresses);
    const ProgramRun run = Get({"--names", "original", album, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Entries(folder_), expected);
    EXPECT_EQ(ReadFileBytes(folder_ / "한국어 사진.png"), "picture 1");
    EXPECT_EQ(ReadFileBytes(folder_ / (cutName + ".jpg")), "long");
}

// A UTF-8 page may write its picture addresses in their own script: they are
// asked for percent-encoded, and the files take the names as written.
TEST_F(ArdelonGetTest, OriginalNamesOfAddressesWrittenInTheirScript) {
    std::string body;
    std::set<std::string> expected;
    for (const ScriptName& c : kNames) {
        server_.Route("/p/" + c.encoded + ".gif", Reply::Page(c.script, "image/gif"));
        body += PictureElement(server_.Url("/p/") + c.name + ".gif");
        expected.insert(c.name + ".gif");
    }
    server_.Route("/raw", Reply::Page("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>"));
    const ProgramRun run = Get({"--names=original", server_.Url("/raw"), folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Entries(folder_), expected);
    for (const ScriptName& c : kNames) EXPECT_EQ(ReadFileBytes(folder_ / (c.name + ".gif")), c.script) << c.script;
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
// Folder names of the albums of a run with several links, in any script: the
// names expected are the links' segments as Python's urllib.parse.unquote
// decodes them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/AlbumFolders.h"
#include "platform/html/PageTitle.h"

namespace ardelon {
namespace {

TEST(AlbumFoldersTest, BaseNameShowsHostAndAlbum) {
    struct Case {
        const char* link;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"https://www.example.com/album/42", "www.example.com_42"},
        {"https://www.example.com/album/42/", "www.example.com_42"},
        {"HTTP://Example.COM/Album/X", "example.com_X"},
        {"http://example.com/album.php?id=42", "example.com_album.php_id=42"},
        {"http://example.com/?id=42#top", "example.com_id=42"},
        {"http://example.com", "example.com"},
        {"http://127.0.0.1:8080/a/1", "127.0.0.1_1"},
        // Credentials of the link never reach the file system.
        {"http://user:secret@example.com/a/1", "example.com_1"},
        // Escapes that form UTF-8 are decoded (相册); others stay bytes made safe.
        {"http://example.com/%E7%9B%B8%E5%86%8C", "example.com_\xe7\x9b\xb8\xe5\x86\x8c"},
        {"http://example.com/%FF%41", "example.com__A"},
        {"http://example.com/%zz", "example.com_%zz"},
        // Separators, controls and characters file names on other systems refuse.
        {"http://example.com/a%2Fb", "example.com_a_b"},
        {"http://example.com/a%5Cb", "example.com_a_b"},
        {"http://example.com/x?a:b*c\"d<e>f|g", "example.com_x_a_b_c_d_e_f_g"},
        {"http://example.com/%0D%0A%1B%7F%C2%85", "example.com______"},
        // Any script: Hangul, an emoji, Cyrillic, Thai, Arabic; é, Ω and ア.
        {"http://example.com/%ED%95%9C%F0%9F%98%80", "example.com_한😀"},
        {"http://example.com/%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82", "example.com_Привет"},
        {"http://example.com/%E0%B8%AA%E0%B8%A7%E0%B8%B1%E0%B8%AA%E0%B8%94%E0%B8%B5", "example.com_สวัสดี"},
        {"http://example.com/%D9%85%D8%B1%D8%AD%D8%A8%D8%A7", "example.com_مرحبا"},
        {"http://example.com/%C3%A9%CE%A9%E3%82%A2", "example.com_\xc3\xa9\xce\xa9\xe3\x82\xa2"},
        // A right-to-left override would show the name reversed: "_".
        {"http://example.com/a%E2%80%AEb", "example.com_a_b"},
        // Nothing recognisable: a neutral name; never a hidden or empty one.
        {"", "album"},
        {"not a link", "album"},
        {"http:///", "album"},
        {"http://../", "_."},
        // No address for the request either: a host must follow "//".
        {"http:///%2E%2E", "album"},
        {"http://.hidden/", "_hidden"},
        {"http://example.com/%20%20", "example.com_"},
    };
    for (const Case& c : cases) EXPECT_EQ(AlbumFolderBase(c.link), c.name) << c.link;
}

TEST(AlbumFoldersTest, LongNamesAreCutAtACharacterEnd) {
    // 相 is 3 bytes: 12 bytes of host and "_" leave 68, room for 22 of them.
    std::string link = "http://example.com/";
    for (int i = 0; i < 40; ++i) link += "%E7%9B%B8";
    const std::string name = AlbumFolderBase(link);
    std::string expected = "example.com_";
    for (int i = 0; i < 22; ++i) expected += "\xe7\x9b\xb8";
    EXPECT_EQ(name, expected);
    EXPECT_LE(name.size(), kMaxAlbumFolderBytes);

    const std::string plain = AlbumFolderBase("http://example.com/" + std::string(300, 'a'));
    EXPECT_EQ(plain, "example.com_" + std::string(kMaxAlbumFolderBytes - 12, 'a'));
}

// The names of one run never repeat and never name an entry already there.
TEST(AlbumFoldersTest, NamesOfARunAreNew) {
    const std::set<std::string> present = {"example.com_1", "example.com_2", "example.com_2-2"};
    AlbumFolders folders([&](const std::string& name) { return present.count(name) != 0; });
    EXPECT_EQ(folders.Next(AlbumFolderBase("http://example.com/a/1")), "example.com_1-2");
    EXPECT_EQ(folders.Next(AlbumFolderBase("http://example.com/b/1")), "example.com_1-3");
    EXPECT_EQ(folders.Next(AlbumFolderBase("http://example.com/a/2")), "example.com_2-3");
    EXPECT_EQ(folders.Next(AlbumFolderBase("http://example.com/a/3")), "example.com_3");
    EXPECT_EQ(folders.Next(AlbumFolderBase("http://example.com/a/3")), "example.com_3-2");
    EXPECT_EQ(folders.Next(AlbumFolderBase("http://other.test/")), "other.test");
}

TEST(AlbumFoldersTest, GivesUpWhenEveryEndingIsTaken) {
    AlbumFolders folders([](const std::string&) { return true; });
    EXPECT_EQ(folders.Next(AlbumFolderBase("http://example.com/a/1")), "");
}

}  // namespace
}  // namespace ardelon

namespace ardelon {
namespace {

// A page's title as a browser shows it in its tab (character references
// decoded, white space collapsed), made safe as a link's name is. The pages
// are GBK, as the page request hands them on: 名字 is C3FB D7D6.
TEST(AlbumFoldersTest, TitleBaseIsThePagesFirstTitleMadeSafe) {
    struct Case {
        const char* page;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"<html><head><title>Holiday</title></head></html>", "Holiday"},
        {"<TITLE>  Sea \n\t and  sun </TITLE>", "Sea and sun"},
        {"<title>A &amp; B &lt;2&gt; &#x41;&#66;</title>", "A & B _2_ AB"},
        // The page is UTF-8 text: 名字 as Python's "名字".encode("utf-8") writes it.
        {"<title>\xe5\x90\x8d\xe5\xad\x97 / 2024</title>", "\xe5\x90\x8d\xe5\xad\x97 _ 2024"},
        {"<title>.config</title>", "_config"},
        // Any script, as written: 한국어 사진, an emoji, Привет.
        {"<title>한국어 사진</title>", "한국어 사진"},
        {"<title>Trip 🏖️</title>", "Trip 🏖️"},
        {"<title>Привет, мир</title>", "Привет, мир"},
        {"<title>first</title><title>second</title>", "first"},
        // Inside a script, a style or a comment it is no element.
        {"<script>document.title = '<title>no</title>'</script><!-- <title>nor</title> -->"
         "<style>/* <title>x</title> */</style><title>yes</title>",
         "yes"},
        // In the body too, and unclosed: up to the page's end.
        {"<body><p>text</p><title>late", "late"},
        {"<html><body>no title</body></html>", ""},
        {"<title> </title>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlbumTitleBase(platform::PageTitle(c.page).value_or("")), c.name) << c.page;
    }
}

}  // namespace
}  // namespace ardelon

// SPDX-License-Identifier: MIT
// The names of a job's picture files and the extension an answer shows. The
// signatures are those of the formats' own definitions (JPEG's SOI marker
// and the JFIF/Exif segment after it, the PNG signature of RFC 2083, GIF's
// "GIF87a"/"GIF89a" header, the RIFF container of WebP, the ISO file type box
// with the AVIF brands); the decoded names were checked with Python's
// urllib.parse.unquote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "album/PictureNames.h"

namespace ardelon {
namespace {

TEST(PictureNamesTest, ExtensionComesFromTheMediaTypeElseTheFirstBytes) {
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    const std::string png("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);
    const std::string webp("RIFF\x24\x00\x00\x00WEBPVP8 ", 16);
    const std::string avif(
        "\x00\x00\x00\x1C"
        "ftypavif\x00\x00\x00\x00",
        16);
    const std::string avis(
        "\x00\x00\x00\x1C"
        "ftypavis\x00\x00\x00\x00",
        16);
    const std::string heic(
        "\x00\x00\x00\x1C"
        "ftypheic\x00\x00\x00\x00",
        16);
    struct Case {
        const char* contentType;
        std::string bytes;
        const char* extension;
    };
    const std::vector<Case> cases = {
        {"image/jpeg", "", ".jpg"},
        {"image/png", jpeg, ".png"},  // the header wins over the bytes
        {"IMAGE/GIF", "", ".gif"},
        {"image/webp; q=1", "", ".webp"},
        {" image/avif ", "", ".avif"},
        // No usable media type: the signature.
        {"", jpeg, ".jpg"},
        {"application/octet-stream", png, ".png"},
        {"text/html", "GIF87a\x01\x00", ".gif"},
        {"", "GIF89a", ".gif"},
        {"", webp, ".webp"},
        {"", avif, ".avif"},
        {"", avis, ".avif"},
        // Neither: .jpg.
        {"", heic, ".jpg"},
        {"", "GIF88a", ".jpg"},
        {"", "RIFF\x24\x00\x00\x00WAVE", ".jpg"},
        {"", std::string("\x89PNG\r\n\x1A", 7), ".jpg"},  // cut short
        {"", std::string("\xFF\xD8", 2), ".jpg"},
        {"image/svg+xml", "<svg", ".jpg"},
        {"", "", ".jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtensionOfAnswer(c.contentType, c.bytes), c.extension) << c.contentType << " / " << c.bytes;
    }
}

TEST(PictureNamesTest, OriginalNameIsTheDecodedLastSegmentMadeSafe) {
    struct Case {
        const char* address;
        const char* stem;
        const char* extension;
    };
    const std::vector<Case> cases = {
        {"http://example.com/a/photo.jpg", "photo", ".jpg"},
        {"http://example.com/a/photo.JPEG?w=200#top", "photo", ".JPEG"},
        {"http://example.com/a/b.c.png", "b.c", ".png"},
        // Not a picture's extension: part of the stem.
        {"http://example.com/a/show.php?id=4", "show.php", ""},
        {"http://example.com/a/archive.tar", "archive.tar", ""},
        // 图片 in UTF-8 percent-encoding; as written raw the same.
        {"http://example.com/%E5%9B%BE%E7%89%87.png", "\xe5\x9b\xbe\xe7\x89\x87", ".png"},
        {"http://example.com/\xe5\x9b\xbe.gif", "\xe5\x9b\xbe", ".gif"},
        // An encoded "/" is no separator, and becomes "_"; controls too.
        {"http://example.com/a%2Fb.jpg", "a_b", ".jpg"},
        {"http://example.com/a%2F..%2F..%2Fetc.jpg", "a_.._.._etc", ".jpg"},
        {"http://example.com/x%0D%0Ay%7F.jpg", "x__y_", ".jpg"},
        {"http://example.com/a%5Cb%3A.jpg", "a_b_", ".jpg"},
        // No hidden files.
        {"http://example.com/.htaccess", "_htaccess", ""},
        {"http://example.com/..jpg", "_", ".jpg"},
        // Nothing usable: no stem, so the caller takes the number.
        {"http://example.com/", "", ""},
        {"http://example.com", "", ""},
        {"http://example.com/a/.jpg", "", ""},
        {"http://example.com/a/..", "", ""},
        {"http://example.com/a/%2E%2E", "", ""},
        {"http://example.com/%20%20.png", "", ""},
        // Any script stays as written (the stems as Python's
        // urllib.parse.unquote decodes the segments), combining marks and the
        // joiners of an emoji sequence too, not composed.
        {"http://example.com/%ED%95%9C%EA%B5%AD%EC%96%B4.jpg", "한국어", ".jpg"},
        {"http://example.com/%F0%9F%98%80.png", "😀", ".png"},
        {"http://example.com/%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82.jpg", "Привет", ".jpg"},
        {"http://example.com/%E0%B8%AA%E0%B8%A7%E0%B8%B1%E0%B8%AA%E0%B8%94%E0%B8%B5.gif", "สวัสดี", ".gif"},
        {"http://example.com/%D9%85%D8%B1%D8%AD%D8%A8%D8%A7.webp", "مرحبا", ".webp"},
        {"http://example.com/e%CC%81t%C3%A9.jpg", "e\xcc\x81t\xc3\xa9", ".jpg"},
        {"http://example.com/%F0%9F%91%A8%E2%80%8D%F0%9F%91%A9%E2%80%8D%F0%9F%91%A7.jpg",
         "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", ".jpg"},
        // What would reorder or break the shown name becomes "_": a
        // right-to-left override (U+202E, "photo" + RLO + "gpj.exe" shows as
        // "photoexe.jpg"), a line separator (U+2028), a C1 control (U+0085);
        // a no-break space (U+00A0) is a character like any.
        {"http://example.com/photo%E2%80%AEgpj.exe", "photo_gpj.exe", ""},
        {"http://example.com/a%E2%80%A8b.jpg", "a_b", ".jpg"},
        {"http://example.com/a%C2%85b.jpg", "a_b", ".jpg"},
        {"http://example.com/%C2%A0x.jpg", "\xc2\xa0x", ".jpg"},
        // Bytes that are not UTF-8: one "_" each.
        {"http://example.com/%FFa.jpg", "_a", ".jpg"},
        {"http://example.com/%ED%A0%80.jpg", "___", ".jpg"},  // a surrogate, ED A0 80
        // A relative address: its last segment, without query.
        {"img/pic.webp?x=1", "pic", ".webp"},
    };
    for (const Case& c : cases) {
        const OriginalName name = OriginalNameOf(c.address);
        EXPECT_EQ(name.stem, c.stem) << c.address;
        EXPECT_EQ(name.extension, c.extension) << c.address;
    }
}

TEST(PictureNamesTest, LongSegmentsAreCutBeforeTheExtension) {
    const OriginalName name = OriginalNameOf("http://example.com/" + std::string(400, 'a') + ".png");
    EXPECT_EQ(name.extension, ".png");
    EXPECT_LE(name.stem.size() + std::string("-9999.webp").size(), 255u);
    EXPECT_EQ(name.stem, std::string(name.stem.size(), 'a'));
}

// The paths a job gives, in the order a job asks for them.
TEST(PictureNamesTest, NamerGivesNumbersPaddedNumbersAndOriginalsWithoutClashes) {
    const platform::SystemPath folder{"/f"};
    {
        PictureNamer names(PictureNaming{});
        EXPECT_EQ(names.PathFor(folder, 1, "http://h/x.png").bytes, "/f/1.jpg");
        EXPECT_EQ(names.PathFor(folder, 12, "http://h/x.png").bytes, "/f/12.jpg");
    }
    {
        PictureNamer names(PictureNaming{.pad = 3});
        EXPECT_EQ(names.PathFor(folder, 7, "http://h/a").bytes, "/f/007.jpg");
        EXPECT_EQ(names.PathFor(folder, 1234, "http://h/a").bytes, "/f/1234.jpg");
    }
    {
        PictureNamer names(PictureNaming{.style = PictureNaming::Style::Original, .pad = 2});
        const std::vector<std::pair<std::string, std::string>> order = {
            {"http://h/a/cat.jpg", "/f/cat.jpg"},
            {"http://h/b/cat.jpg", "/f/cat-2.jpg"},
            {"http://h/c/cat.png", "/f/cat-3.png"},  // the stem clashes, whatever the extension
            {"http://h/", "/f/04.jpg"},              // nothing usable: the padded number
            {"http://h/05.jpg", "/f/05.jpg"},
            {"http://h/", "/f/06.jpg"},
            {"http://h/04", "/f/04-2.jpg"},  // a stem a number took
            {"http://h/cat-2.jpg", "/f/cat-2-2.jpg"},
            // Paths in the system's form: UTF-8, in any script.
            {"http://h/%E5%9B%BE.gif", "/f/图.gif"},
            {"http://h/%ED%95%9C.jpg", "/f/한.jpg"},
            {"http://h/x/%ED%95%9C.png", "/f/한-2.png"},
        };
        for (size_t k = 0; k < order.size(); ++k) {
            const int index = static_cast<int>(k) + 1;
            EXPECT_EQ(names.PathFor(folder, index, order[k].first).bytes, order[k].second) << order[k].first;
            // Asked again (the turn after a prefetch): the same name.
            EXPECT_EQ(names.PathFor(folder, index, order[k].first).bytes, order[k].second) << order[k].first;
        }
    }
}

TEST(PictureNamesTest, ExtensionFromTheAnswerIsChosenAtCommit) {
    platform::PictureFetch png;
    png.contentType = "image/png";
    platform::PictureFetch unknown;
    unknown.contentType = "application/octet-stream";
    unknown.firstBytes = "GIF89a";

    const platform::SystemPath folder{"/f"};
    PictureNamer plain(PictureNaming{});
    EXPECT_EQ(plain.CommittedPath(1, plain.PathFor(folder, 1, "http://h/a.gif"), png).bytes, "/f/1.jpg");

    PictureNamer names(PictureNaming{.style = PictureNaming::Style::Original, .extensionFromAnswer = true});
    EXPECT_EQ(names.CommittedPath(1, names.PathFor(folder, 1, "http://h/a.jpeg"), png).bytes, "/f/a.png");
    EXPECT_EQ(names.CommittedPath(2, names.PathFor(folder, 2, "http://h/b"), unknown).bytes, "/f/b.gif");

    // With an earlier file to continue, the first known extension found is
    // the picture's name, and stays whatever the answer says.
    PictureNamer resumed(PictureNaming{.extensionFromAnswer = true});
    std::vector<std::string> asked;
    const auto earlier = [&asked](const platform::SystemPath& path) {
        asked.push_back(path.bytes);
        return path.bytes == "/f/1.gif";
    };
    const platform::SystemPath path = resumed.PathFor(folder, 1, "http://h/x", earlier);
    EXPECT_EQ(path.bytes, "/f/1.gif");
    EXPECT_EQ(asked, (std::vector<std::string>{"/f/1.jpg", "/f/1.png", "/f/1.gif"}));
    EXPECT_EQ(resumed.CommittedPath(1, path, png).bytes, "/f/1.gif");
    // None found: chosen at commit.
    const platform::SystemPath fresh = resumed.PathFor(folder, 2, "http://h/y", earlier);
    EXPECT_EQ(resumed.CommittedPath(2, fresh, png).bytes, "/f/2.png");
}

}  // namespace
}  // namespace ardelon

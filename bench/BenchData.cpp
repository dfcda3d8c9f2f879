// SPDX-License-Identifier: MIT
// bench-data: writes the benchmarks' data set, the same bytes on every run.
//
//   bench-data pictures ROOT SMALL LARGE PAGE_MB
//       ROOT/small/1.jpg.. (20 KiB each), ROOT/large/1.jpg.. (1 MiB each) of
//       random bytes, and two big album pages of PAGE_MB megabytes with about
//       2,600 picture elements per megabyte among Chinese text: ROOT/big-gbk.html in
//       code page 936 and ROOT/big-utf8.html, the same page in UTF-8 with a
//       charset declaration.
//   bench-data many ROOT COUNT
//       ROOT/many/1.jpg.. (2,000 bytes each) of random bytes: an album of
//       many fetched pictures, each small.
//   bench-data albums ROOT BASE OUT
//       ROOT/small.html, ROOT/large.html and ROOT/many.html, the album pages of the pictures
//       under ROOT (their addresses start with BASE, e.g. http://127.0.0.1:8080),
//       ROOT/empty.html without pictures, and for each set the peers' address
//       lists into OUT: curl-SET.list ("url =" / "output =" lines) and
//       wget-SET.list.
//   bench-data relative ROOT COUNT...
//       ROOT/relative-COUNT.html for each COUNT: an album page of COUNT
//       picture elements with relative addresses, which the picture reader
//       refuses without a request, so a download of it times only the
//       program's own work per picture (the log, the matcher, the file).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/CodePage.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSmallBytes = 20 * 1024;
constexpr std::size_t kLargeBytes = 1024 * 1024;
constexpr std::size_t kManyBytes = 2000;
constexpr std::uint64_t kSeed = 20240607;
constexpr std::string_view kPicturePrefix = "<img class='detail_std detail_clickable' src='";
constexpr std::string_view kPictureSuffix = "' />";

bool WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string RandomBytes(std::mt19937_64& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) bytes[i + k] = static_cast<char>(word >> (8 * k));
    }
    return bytes;
}

bool MakePictures(const fs::path& folder, int count, std::size_t size, std::mt19937_64& random) {
    fs::create_directories(folder);
    for (int i = 1; i <= count; ++i) {
        if (!WriteFile(folder / (std::to_string(i) + ".jpg"), RandomBytes(random, size))) return false;
    }
    return true;
}

// A run of level-1 GB2312 characters (lead 0xB0..0xD7), ASCII punctuation now
// and then, as code page 936 bytes.
void AppendChineseText(std::string& page, std::mt19937_64& random, std::size_t characters) {
    for (std::size_t k = 0; k < characters; ++k) {
        const auto lead = static_cast<unsigned char>(0xB0 + random() % 40);
        // 0xD7FA..0xD7FE hold no character.
        const unsigned trailSpan = lead == 0xD7 ? 0xF9 - 0xA1 + 1 : 0xFE - 0xA1 + 1;
        const auto trail = static_cast<unsigned char>(0xA1 + random() % trailSpan);
        page += static_cast<char>(lead);
        page += static_cast<char>(trail);
        if (random() % 23 == 0) page += ", ";
    }
}

// A page of a picture forum: a head declaring `charset`, then posts of text
// with one album picture each, and a small avatar that the picture pattern
// must not count. Code page 936 bytes.
std::string BigPage(std::size_t targetBytes, std::string_view charset, std::mt19937_64 random) {
    std::string page;
    page.reserve(targetBytes + 4096);
    page += "<!DOCTYPE html>\n<html>\n<head>\n";
    page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    page += charset;
    page += "\">\n<title>";
    AppendChineseText(page, random, 12);
    page += "</title>\n</head>\n<body>\n";
    for (int post = 1; page.size() < targetBytes; ++post) {
        page += "<div class=\"post\"><p>";
        AppendChineseText(page, random, 75 + random() % 50);
        page += "</p>\n";
        page += kPicturePrefix;
        page += "http://127.0.0.1/photos/" + std::to_string(post) + ".jpg";
        page += kPictureSuffix;
        page += "\n<img src=\"http://127.0.0.1/avatar/" + std::to_string(post % 97) + ".png\" />";
        page += "</div>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

int Pictures(const fs::path& root, int small, int large, int pageMB) {
    // The bytes depend on the seed and the counts only, so a set made by an
    // earlier run with the same counts is kept.
    const fs::path stamp = root / "pictures.stamp";
    const std::string made = std::to_string(small) + " " + std::to_string(large) + "\n";
    std::ifstream in(stamp);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (before != made) {
        fs::remove(stamp);
        fs::remove_all(root / "small");
        fs::remove_all(root / "large");
        std::mt19937_64 random(kSeed);
        if (!MakePictures(root / "small", small, kSmallBytes, random)) return 1;
        if (!MakePictures(root / "large", large, kLargeBytes, random)) return 1;
        if (!WriteFile(stamp, made)) return 1;
    }
    const std::size_t pageBytes = static_cast<std::size_t>(pageMB) * 1000 * 1000;
    const std::string gbk = BigPage(pageBytes, "gbk", std::mt19937_64(kSeed + 1));
    if (!WriteFile(root / "big-gbk.html", gbk)) return 1;
    // The same page in UTF-8, declaring it: the page request re-decodes it.
    const std::string utf8 = ardelon::platform::Cp936ToUtf8(BigPage(pageBytes, "utf-8", std::mt19937_64(kSeed + 1)));
    if (!WriteFile(root / "big-utf8.html", utf8)) return 1;
    return 0;
}

int ManyPictures(const fs::path& root, int count) {
    // As Pictures: a set made by an earlier run with the same count is kept.
    const fs::path stamp = root / "many.stamp";
    const std::string made = std::to_string(count) + "\n";
    std::ifstream in(stamp);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (before == made) return 0;
    fs::remove(stamp);
    fs::remove_all(root / "many");
    std::mt19937_64 random(kSeed + 2);
    if (!MakePictures(root / "many", count, kManyBytes, random)) return 1;
    return WriteFile(stamp, made) ? 0 : 1;
}

// The number of pictures 1.jpg, 2.jpg, ... in `folder`.
int CountPictures(const fs::path& folder) {
    int count = 0;
    while (fs::exists(folder / (std::to_string(count + 1) + ".jpg"))) ++count;
    return count;
}

std::string AlbumPage(std::string_view base, std::string_view set, int count) {
    std::string page = "<html><head><meta charset=\"gbk\"><title>album</title></head><body>\n";
    for (int i = 1; i <= count; ++i) {
        page += kPicturePrefix;
        page += std::string(base) + "/" + std::string(set) + "/" + std::to_string(i) + ".jpg";
        page += kPictureSuffix;
        page += "\n";
    }
    page += "</body></html>\n";
    return page;
}

int Albums(const fs::path& root, std::string_view base, const fs::path& out) {
    for (std::string_view set : {"small", "large", "many"}) {
        const int count = CountPictures(root / std::string(set));
        if (!WriteFile(root / (std::string(set) + ".html"), AlbumPage(base, set, count))) return 1;
        std::string curlList;
        std::string wgetList;
        for (int i = 1; i <= count; ++i) {
            const std::string url = std::string(base) + "/" + std::string(set) + "/" + std::to_string(i) + ".jpg";
            const fs::path file = out / "curl" / (std::to_string(i) + ".jpg");
            curlList += "url = \"" + url + "\"\noutput = \"" + file.string() + "\"\n";
            wgetList += url + "\n";
        }
        if (!WriteFile(out / ("curl-" + std::string(set) + ".list"), curlList)) return 1;
        if (!WriteFile(out / ("wget-" + std::string(set) + ".list"), wgetList)) return 1;
    }
    if (!WriteFile(root / "empty.html", AlbumPage(base, "none", 0))) return 1;
    return 0;
}

int RelativeAlbums(const fs::path& root, const std::vector<std::string>& counts) {
    for (const std::string& count : counts) {
        std::string page = "<html><body>\n";
        for (int i = 1; i <= std::atoi(count.c_str()); ++i) {
            page += kPicturePrefix;
            page += "p/" + std::to_string(i) + ".jpg";
            page += kPictureSuffix;
            page += "\n";
        }
        page += "</body></html>\n";
        if (!WriteFile(root / ("relative-" + count + ".html"), page)) return 1;
    }
    return 0;
}

int Usage() {
    std::fputs(
        "usage: bench-data pictures ROOT SMALL LARGE PAGE_MB\n"
        "       bench-data many ROOT COUNT\n"
        "       bench-data albums ROOT BASE OUT\n"
        "       bench-data relative ROOT COUNT...\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "pictures") {
        fs::create_directories(args[1]);
        return Pictures(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()), std::atoi(args[4].c_str()));
    }
    if (args.size() == 3 && args[0] == "many") {
        fs::create_directories(args[1]);
        return ManyPictures(args[1], std::atoi(args[2].c_str()));
    }
    if (args.size() == 4 && args[0] == "albums") {
        fs::create_directories(args[3]);
        return Albums(args[1], args[2], args[3]);
    }
    if (args.size() >= 3 && args[0] == "relative") {
        fs::create_directories(args[1]);
        return RelativeAlbums(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    return Usage();
}

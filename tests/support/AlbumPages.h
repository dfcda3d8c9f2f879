// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/TestHttpServer.h"

namespace ardelon::test {

// The picture element of an album page, as the site writes it.
std::string PictureElement(const std::string& address);

// An album page in GBK: Chinese text around one picture element per address.
std::string AlbumPage(const std::vector<std::string>& addresses);

// Distinct, deterministic picture bytes for picture `n` (zero bytes included).
std::string PictureBytes(int n, size_t size = 3000);

// Serves picture i (PictureBytes(i) of sizes[i - 1] bytes, as image/jpeg) at
// `stem` + "i.jpg" for each size, and an album page of them at `page`; gives
// the page's link.
std::string ServeAlbum(TestHttpServer& server, const std::string& page, const std::vector<std::size_t>& sizes,
                       const std::string& stem = "/p/");
// The same with `count` pictures of PictureBytes' default size.
std::string ServeAlbum(TestHttpServer& server, const std::string& page, int count, const std::string& stem = "/p/");

// GBK bytes of the log texts, written independently of the program's
// converter (from `printf TEXT | iconv -t CP936 | xxd`).
inline const std::string kFound = "\xbb\xf1\xc8\xa1\xb5\xbd\xa3\xba\r\n";   // 获取到：CR LF
inline const std::string kPictures = "\xd5\xc5\xcd\xbc.";                   // 张图.
inline const std::string kDownloaded = "\xcf\xc2\xd4\xd8\xb5\xda\xa3\xba";  // 下载第：
inline const std::string kPiece = "\xb8\xf6\r\n";                           // 个 CR LF
// The log label's four starting lines.
inline const std::string kInitialLog =
    "-\xd6\xb4\xd0\xd0\xbc\xc7\xc2\xbc-\r\n\xd3\xd0\xca\xc2\xc7\xe9\xc1\xaa\xcf\xb5\xce\xd2\r\nUPTovik\r\nQQ\xa3\xba"
    "10001";

}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#include "album/AlbumTexts.h"

#include "common/TextOps.h"
#include "platform/text/TextLiteral.h"

namespace ardelon::texts {

// Defines the fixed texts of the album page and its log and joins them around a number, so
// FoundLine(12) puts "12" between its prefix and suffix.
ARDELON_TEXT(PicturePattern, "<img class='detail_std detail_clickable' src='(.*?)' />")
ARDELON_TEXT(FoundPrefix, "获取到：\r\n")
ARDELON_TEXT(FoundSuffix, "张图.")
ARDELON_TEXT(DownloadedPrefix, "下载第：")
ARDELON_TEXT(DownloadedSuffix, "个\r\n")

Text FoundLine(int count) { return FoundPrefix() + IntToText(count) + FoundSuffix(); }

// The line break comes with the suffix here; FoundLine ends without one.
Text DownloadedLine(int index) { return DownloadedPrefix() + IntToText(index) + DownloadedSuffix(); }

}  // namespace ardelon::texts

// SPDX-License-Identifier: MIT
#pragma once

#include "common/Types.h"

namespace ardelon::texts {

// The album texts that both front ends use, as GBK bytes; their wording is
// in AlbumTexts.cpp. Each is converted once, on first use, and may be asked
// for from any thread.

// The album page's picture element, the address in group 1.
const Text& PicturePattern();
// The log lines around the number of pictures found, and the line of the
// picture being downloaded.
const Text& FoundPrefix();
const Text& FoundSuffix();
const Text& DownloadedPrefix();
const Text& DownloadedSuffix();

// The log line of an analysis that found `count` pictures, and that of picture `index`.
Text FoundLine(int count);
Text DownloadedLine(int index);

}  // namespace ardelon::texts

// SPDX-License-Identifier: MIT
#include "album/PicturePattern.h"

#include "album/AlbumTexts.h"
#include "platform/text/CodePage.h"

namespace ardelon {

const platform::UserPattern& Utf8PicturePattern() {
    // The pattern is ASCII, so its GBK bytes are its UTF-8 bytes; converted
    // all the same, so that one constant stays the only place it is written.
    static const platform::UserPattern pattern = *platform::UserPattern::CompileProgramPattern(
        platform::Cp936ToUtf8(texts::PicturePattern()), {.ignoreCase = true, .multiline = true, .global = true});
    return pattern;
}

}  // namespace ardelon

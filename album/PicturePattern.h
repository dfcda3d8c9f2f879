// SPDX-License-Identifier: MIT
#pragma once

#include "platform/regex/UserPattern.h"

namespace ardelon {

// The album page's picture pattern over UTF-8 page text, with the meaning the
// window's matcher gives it over the page's GBK text: letter case ignored,
// "^" and "$" at line breaks, every match, each giving its group 1 (the
// address, empty when the group took no part). Compiled once; may be used
// from any thread.
const platform::UserPattern& Utf8PicturePattern();

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include "common/Types.h"
#include "platform/text/CodePage.h"

// Defines `const Text& name()`, the program text (GBK) of the readable UTF-8
// literal `utf8`, made once on first use. Function-local statics are
// initialised thread-safely, so any thread may ask for them.
#define ARDELON_TEXT(name, utf8)                                             \
    const ::ardelon::Text& name() {                                          \
        static const ::ardelon::Text value = ::ardelon::platform::Gbk(utf8); \
        return value;                                                        \
    }

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Types.h"

namespace ardelon::platform {

// UTF-16 code units stored low byte first: the wide strings that the page
// request's interface and the program's wide texts are made of.

// The units of `wide`, at most `limit` of them, up to the first zero unit
// (which is not taken) unless `stopAtZero` is false. An odd last byte belongs
// to no unit.
std::u16string UnitsOfWide(const ByteSet& wide, std::size_t limit = SIZE_MAX, bool stopAtZero = true);

// `units` low byte first, followed by one zero unit when `terminator` is set.
ByteSet WideOfUnits(std::u16string_view units, bool terminator);

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// A text (code page 936) as UTF-16 code units, each stored low byte first,
// followed by one zero unit unless `noTerminator` is true (omitted: false), so
// that the bytes can be handed on as a zero-terminated wide string. The text
// ends at its first zero byte; the empty text gives the empty byte set, with
// no terminator either. A conversion that fails gives the empty byte set.
ByteSet TextToWide(const Text& text, std::optional<bool> noTerminator = std::nullopt);

// UTF-16 code units stored low byte first, back to code page 936. An odd last
// byte belongs to no unit and is ignored; the text ends at the first zero
// unit, whether it is a terminator or stands inside. Units that code page 936
// cannot hold become "?".
Text WideToText(const ByteSet& wide);

}  // namespace ardelon::platform

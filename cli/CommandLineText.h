// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "common/Types.h"

namespace ardelon {

// A command-line text (UTF-8) as program text (GBK). Only texts that code
// page 936 holds whole are taken: any other would silently become a different
// link or path.
std::optional<Text> ToProgramText(const std::string& utf8);

}  // namespace ardelon

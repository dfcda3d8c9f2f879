// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Types.h"

namespace ardelon {

// Header lines "Name: value" (UTF-8) as the page request takes them: in GBK,
// joined by CR LF, a name that one of the request's defaults has written as
// the default writes it and followed by ": ", so that the line stands for
// that default. Nothing when a line holds characters that GBK cannot
// represent.
std::optional<Text> PageHeaderBlock(const std::vector<std::string>& lines);

}  // namespace ardelon

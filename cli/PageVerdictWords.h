// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "album/PageVerdict.h"

namespace ardelon {

// Why a page did not come whole, for the user, escaped for a terminal; empty
// for a page that came whole.
std::string VerdictWords(const PageVerdict& verdict);

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "album/PageWalk.h"

namespace ardelon {

// The message of a page problem of the album at `shownLink` (as it may be
// shown), escaped for a terminal; `addressesOnly`: the run prints the
// addresses instead of saving the pictures (-g).
std::string PageProblemWords(const PageProblem& problem, const std::string& shownLink, bool addressesOnly);

}  // namespace ardelon

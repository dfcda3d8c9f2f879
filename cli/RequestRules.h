// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "album/PageHeaders.h"
#include "cli/AlbumRun.h"
#include "cli/Options.h"

namespace ardelon {

// The header lines every request of the run sends beyond its own, as
// "Name: value" (or "Name:" for none of that name): -U's User-Agent, then
// --referer's Referer (not with --referer=page), then the -H lines, a later
// line replacing an earlier one of the same name (in any letter case), as
// curl takes -A, -e and -H.
std::vector<std::string> RequestHeaderLines(const Arguments& args);

// The request options of `args` into `settings`: time-outs, pace, header
// lines and proxy. False, with `error`, when a header line cannot go out.
bool ApplyRequestOptions(const Arguments& args, AlbumRunSettings& settings, std::string& error);

}  // namespace ardelon

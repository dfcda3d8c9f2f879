// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "cli/AlbumRun.h"
#include "cli/Options.h"

namespace ardelon {

// The header lines every request of the run sends beyond its own, as
// "Name: value" (or "Name:" for none of that name): -U's User-Agent, then
// --referer's Referer (not with --referer=page), then the -H lines, a later
// line replacing an earlier one of the same name (in any letter case), as
// curl takes -A, -e and -H.
std::vector<std::string> RequestHeaderLines(const Arguments& args);

// The same lines as the page request takes them: in GBK, joined by CR LF, a
// name that one of the request's defaults has written as the default writes
// it and followed by ": ", so that the line stands for that default.
// Nothing when a line holds characters that GBK cannot represent.
std::optional<Text> PageHeaderBlock(const std::vector<std::string>& lines);

// The request options of `args` into `settings`: time-outs, pace, header
// lines and proxy. False, with `error`, when a header line cannot go out.
bool ApplyRequestOptions(const Arguments& args, AlbumRunSettings& settings, std::string& error);

}  // namespace ardelon

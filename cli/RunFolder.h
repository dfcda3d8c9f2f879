// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "platform/system/FolderHandle.h"

namespace ardelon {

// The folder a run saves into (FOLDER or -P's DIR, UTF-8), made with its
// parents when nothing is there (`made` then says so), as wget -P and curl
// --create-dirs make theirs; then checked to be a folder that is no symbolic
// link, and opened by its full path, before any page is asked for: every file
// of the run is made in this folder, whatever its path leads to later. A
// missing folder whose name holds "://" is not made: it is a link given where
// FOLDER was expected. Nothing, with `error` naming `folder`, otherwise.
std::optional<platform::FolderHandle> OpenRunFolder(const std::string& folder, bool& made, std::string& error);

}  // namespace ardelon

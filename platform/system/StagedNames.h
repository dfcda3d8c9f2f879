// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/system/FolderHandle.h"

namespace ardelon::platform {

// The named temporary files of this process, where a file system has no
// unnamed ones. Each is called .ardelon-PID-XXXXXXXX after the process that
// made it, so that a later run can tell the files of a process that is gone
// (killed, or ended without its clean-up) from those of one still running.

// Makes a new named temporary file in `folder`, open for reading and
// writing, with the mode a new file gets; its name goes into `name`. First,
// once per folder and process, removes the files a gone process left there.
// -1 with errno set when none was made, also once RemoveStagedNames has run.
int CreateStagedName(const FolderHandle& folder, std::string& name);
// The file `name` of `folder` is no longer ours: removed, or renamed into place.
void ForgetStagedName(const FolderHandle& folder, const std::string& name);
// Removes every named temporary file this process holds, and makes none
// from now on: for a process end that runs no destructors. Any thread.
void RemoveStagedNames();

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

namespace ardelon {

// Where a download stores picture i, asked afresh at every step of its turn.
enum class DownloadMode {
    Normal,     // into the folder chosen in the folder box, read again for every picture
    NewFolder,  // into the new sub-folder made for the download
    Root,       // into a dated folder of the program's own; stores nothing while that folder is missing
    Unset,      // no download button was pressed yet: nothing is stored
};

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "common/Types.h"
#include "platform/http/PictureReader.h"
#include "platform/system/FileStore.h"

namespace ardelon {

// What became of one picture of a download.
struct PictureOutcome {
    int index = 0;              // i of i.jpg
    WireAddress address;        // as it went out
    platform::SystemPath path;  // the file it was written to
    const platform::PictureFetch* fetch = nullptr;
    platform::WriteResult written = platform::WriteResult::Failed;
    bool alreadyWhole = false;  // the file of an earlier run was whole: nothing fetched, nothing written
    std::string earlierKept;    // why the file of an earlier run stays as it was although it is not
                                // known whole (nothing that came is verifiably the picture); "" if not
    bool named = false;         // a file written now was given its name `path`
    std::string sha256;         // with named and the rules' digests: the file's SHA-256, in hexadecimal
    int attributesError = 0;    // with named: the errno of the extended attribute not set; 0 if none
    std::string skipped = {};   // why the picture was skipped for its size (no file, neither stored
                                // nor failed); "" if it was not
};

// What a download job tells as it goes, on the job's thread; with its own
// file writer, PictureStored and TurnEnded on the writer's thread, in order.
class DownloadEvents {
public:
    virtual ~DownloadEvents() = default;
    // Picture `index`'s turn has come (its count was read and it is in range).
    virtual void TurnBegan(int /*index*/) {}
    // `bytes` more bytes of picture `index` arrived, before or at its turn.
    virtual void BytesArrived(int /*index*/, std::size_t /*bytes*/) {}
    // Picture `index` was stored (or failed) into one folder; a turn may
    // store it into more than one when the mode changes meanwhile.
    virtual void PictureStored(const PictureOutcome& /*outcome*/) {}
    // The turn of picture `index` is over: its log line is due, whether or
    // not a file was stored.
    virtual void TurnEnded(int index) = 0;
};

}  // namespace ardelon

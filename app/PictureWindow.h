// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "common/Types.h"
#include "platform/FileStore.h"
#include "platform/PictureReader.h"

namespace ardelon {

// The pictures one download worker has in flight: the one whose turn it is
// and up to size - 1 after it. Each is fetched into a staged file of the
// folder that was current when it started; at its turn it is checked against
// the address and the path of that moment, and fetched again when its address
// has changed or its file could not be staged. Everything runs on the
// worker's thread.
class PictureWindow {
public:
    // `stopped` is asked while bytes arrive: true ends every transfer, so that
    // nothing more is written once the program is closing.
    PictureWindow(std::uint64_t sizeCap, int size, std::function<bool()> stopped);

    int Size() const { return size_; }
    bool Holds(int index) const { return ahead_.count(index) != 0; }
    bool HoldsAfter(int index) const { return ahead_.upper_bound(index) != ahead_.end(); }

    // Starts picture `index` into `path` before its turn.
    void Prefetch(int index, const Text& address, const Text& path);
    // Makes sure picture `index` is in flight for `address` (into `path`
    // when it has to start now).
    void Begin(int index, const Text& address, const Text& path);
    // Waits for picture `index`, which Begin started or confirmed.
    platform::PictureFetch Wait(int index);
    // The file of picture `index` after Wait, to be named; null when none.
    platform::StagedFile* File(int index);
    // Forgets picture `index`, ending its transfer when it still runs.
    void Drop(int index);
    // Forgets every picture after `index`.
    void DropAfter(int index);

private:
    struct Entry {
        Text address;
        std::unique_ptr<platform::StagedFile> file;
        platform::PictureReader::Ticket ticket = 0;
    };
    Entry Start(const Text& address, const Text& path);

    int size_;
    std::function<bool()> stopped_;
    // Before the reader, so that the reader, whose sinks write to these
    // files, goes first.
    std::map<int, Entry> ahead_;
    platform::PictureReader reader_;
};

}  // namespace ardelon

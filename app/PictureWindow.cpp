// SPDX-License-Identifier: MIT
#include "app/PictureWindow.h"

#include <algorithm>

namespace ardelon {

PictureWindow::PictureWindow(std::uint64_t sizeCap, int size, std::function<bool()> stopped)
    : size_(std::clamp(size, 1, platform::kMostPicturesInFlight)), stopped_(std::move(stopped)), reader_(sizeCap) {}

PictureWindow::Entry PictureWindow::Start(const Text& address, const Text& path) {
    Entry entry;
    entry.address = address;
    entry.file = std::make_unique<platform::StagedFile>(path);
    platform::StagedFile* file = entry.file.get();
    entry.ticket = reader_.Start(platform::PictureRequest{address, {}},
                                 [this, file](const unsigned char* data, std::size_t size) {
                                     return !stopped_() && file->Write(data, size);
                                 });
    return entry;
}

void PictureWindow::Prefetch(int index, const Text& address, const Text& path) {
    if (!Holds(index)) ahead_.emplace(index, Start(address, path));
}

void PictureWindow::Begin(int index, const Text& address, const Text& path) {
    auto found = ahead_.find(index);
    // A picture whose match now names another address, or whose file could
    // not be made in the folder of its start, is fetched as if it had not
    // been started.
    if (found != ahead_.end() && (found->second.address != address || !found->second.file->Usable())) {
        Drop(index);
        found = ahead_.end();
    }
    if (found == ahead_.end()) ahead_.emplace(index, Start(address, path));
}

platform::PictureFetch PictureWindow::Wait(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end()) return platform::PictureFetch();
    return reader_.Wait(found->second.ticket);
}

platform::StagedFile* PictureWindow::File(int index) {
    auto found = ahead_.find(index);
    return found == ahead_.end() ? nullptr : found->second.file.get();
}

void PictureWindow::Drop(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end()) return;
    reader_.Cancel(found->second.ticket);
    ahead_.erase(found);
}

void PictureWindow::DropAfter(int index) {
    while (HoldsAfter(index)) Drop(ahead_.upper_bound(index)->first);
}

}  // namespace ardelon

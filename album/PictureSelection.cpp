// SPDX-License-Identifier: MIT
#include "album/PictureSelection.h"

#include <algorithm>

namespace ardelon {

// Decides once per page which pictures are taken and keeps the outcome as running totals. The
// ChosenPictures constructor asks Takes about each place that has an address; later queries read
// the totals and do not run the patterns again. Addresses still come from the page, which is held
// by reference and must outlive the object.
bool PictureSelection::Takes(int place, const WireAddress& address) const {
    if (places && !places->Holds(place)) return false;
    if (!accept && !reject) return true;
    const std::string& utf8 = address.bytes;
    if (accept && accept->Finds(utf8) != true) return false;
    return !reject || reject->Finds(utf8) == false;
}

ChosenPictures::ChosenPictures(const AlbumPictures& pictures, const PictureSelection& selection) : pictures_(pictures) {
    const int count = pictures.Count();
    takenUpTo_.reserve(static_cast<std::size_t>(count) + 1);
    takenUpTo_.push_back(0);
    for (int place = 1; place <= count; ++place) {
        const std::optional<WireAddress> address = pictures.Address(place);
        // If only places 2 and 3 of three are taken, the totals are 0, 0, 1, 2.
        takenUpTo_.push_back(takenUpTo_.back() + (address && selection.Takes(place, *address) ? 1 : 0));
    }
}

bool ChosenPictures::Holds(int place) const {
    // A taken place is one where the total rises; the bounds come first to keep both indexes
    // valid.
    return place >= 1 && place <= Count() && takenUpTo_[place] != takenUpTo_[place - 1];
}

std::optional<WireAddress> ChosenPictures::Address(int place) const {
    if (!Holds(place)) return std::nullopt;
    return pictures_.Address(place);
}

int ChosenPictures::TakenUpTo(int place) const { return takenUpTo_[std::clamp(place, 0, Count())]; }

}  // namespace ardelon

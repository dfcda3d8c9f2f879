// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "album/AlbumPage.h"
#include "album/PictureRange.h"
#include "common/Types.h"
#include "platform/regex/UserPattern.h"

namespace ardelon {

// Which of an album's pictures a run takes, by place and by address: those
// the range holds, whose address the accepting pattern finds and the
// rejecting one does not (wget's --accept-regex and --reject-regex: each
// searched anywhere in the whole address, rejection winning). Each rule
// left unset takes every picture.
struct PictureSelection {
    std::optional<PictureRange> places;
    std::optional<platform::UserPattern> accept;
    std::optional<platform::UserPattern> reject;

    // Whether the picture at `place` (1-based) with `address` (as it is
    // fetched) is taken. A pattern that cannot tell within its bounds takes
    // nothing: a picture is fetched only when its address is known to pass.
    bool Takes(int place, const WireAddress& address) const;
};

// The pictures of a page as a selection leaves them: each keeps its place,
// and those not taken have no address.
class ChosenPictures {
public:
    ChosenPictures(const AlbumPictures& pictures, const PictureSelection& selection);

    // Every place of the page, taken or not.
    int Count() const { return static_cast<int>(takenUpTo_.size()) - 1; }
    std::optional<WireAddress> Address(int place) const;
    bool Holds(int place) const;
    // How many pictures are taken, in all and up to `place` included.
    int Taken() const { return takenUpTo_.back(); }
    int TakenUpTo(int place) const;

private:
    const AlbumPictures& pictures_;
    std::vector<int> takenUpTo_;  // by place, 0 first
};

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#include "album/NotingEvents.h"

namespace ardelon {

void NotingEvents::TurnBegan(int index) { events_.TurnBegan(index); }

void NotingEvents::BytesArrived(int index, std::size_t bytes) { events_.BytesArrived(index, bytes); }

void NotingEvents::PictureStored(const PictureOutcome& outcome) {
    events_.PictureStored(outcome);
    if (noted_) noted_(outcome);
}

void NotingEvents::TurnEnded(int index) { events_.TurnEnded(index); }

}  // namespace ardelon

// SPDX-License-Identifier: MIT
#pragma once

#include "album/AlbumEvents.h"
#include "album/AlbumOrder.h"
#include "album/AlbumOutcome.h"
#include "album/PageWalk.h"

namespace ardelon {

// Walks the album's pages as `order` asks, telling their problems to
// `events`: for a front end that needs the pages before it can say where the
// pictures go (a folder named after the title); the order then hands them to
// RunAlbum.
WalkedAlbum WalkAlbumPages(const AlbumOrder& order, AlbumEvents& events);

// Runs one album: walks its pages (unless the order brings them), then
// downloads its pictures into the order's folder, or with addressesOnly
// hands their addresses on, telling `events` as it goes; gives how it ended.
AlbumOutcome RunAlbum(const AlbumOrder& order, AlbumEvents& events);

}  // namespace ardelon

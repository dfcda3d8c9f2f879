// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "album/DownloadEvents.h"
#include "album/FileWriter.h"
#include "album/PictureNames.h"
#include "album/PictureRules.h"
#include "album/TurnAnswers.h"
#include "platform/http/PictureReader.h"

namespace ardelon {

// How a job fetches: its caps and its rules beyond one plain GET.
struct DownloadSettings {
    std::uint64_t pictureSizeCap = platform::kPictureBytesCap;  // past it a picture counts as broken off
    int picturesInFlight = platform::kDefaultPicturesInFlight;  // 1 (one at a time) to kMostPicturesInFlight
    PictureRules rules;
    PictureNaming naming;  // the files' names; the default: i.jpg
    // The files made, written and named, and their outcomes told, on a file
    // writer's thread in page order while the transfers go on (ardelon-get's);
    // otherwise on the job's thread as the bytes come and at each turn (the
    // window's). The bounds hold what waits for the writer.
    bool ownWriter = false;
    FileWriter::Bounds writerBounds;
    FileWriter::BeforeEach beforeEachWrite;
};

// The download of an album's pictures: for i = 1, 2, ... up to the count
// read at each turn, picture i is fetched and stored as i.jpg (or as the
// naming says) into the folder
// of the mode of that moment, and its turn's end is told. Several pictures
// are in flight at once; files and turns keep the page's order. With its own
// writer a turn's file is named, and its outcome and end told, on the
// writer's thread, so later turns may begin before; the answers' Stopped and
// UnlessStopped are then asked from that thread too.
class DownloadJob {
public:
    DownloadJob(DownloadSettings settings, TurnAnswers& answers, DownloadEvents& events);
    // Runs on the calling thread until the last picture's turn, or until the
    // answers say to end.
    void Run();

private:
    class Turns;
    DownloadSettings settings_;
    TurnAnswers& answers_;
    DownloadEvents& events_;
};

}  // namespace ardelon

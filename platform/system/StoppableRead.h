// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace ardelon::platform {

enum class StoppableReadOutcome { Read, TooLarge, Failed, Stopped };

// Everything the descriptor `fd` gives until its end, into `text`, as long as
// that is at most `maxBytes` bytes. The wait for more is a poll() that asks
// `stopped` whenever a signal cuts it short and at least every 100 ms, so a
// pipe or terminal that never closes cannot keep a run from ending: Stopped,
// with what came so far in `text`. TooLarge stops after the first byte beyond
// the bound; Failed is a read error.
StoppableReadOutcome ReadUntilEndOrStop(int fd, std::size_t maxBytes, std::string& text,
                                        const std::function<bool()>& stopped);

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace ardelon {

// Ctrl-C, SIGTERM and SIGHUP end a run in order: the first only marks the run
// as interrupted, so that the job stops and the pictures in flight keep what
// came; a second one ends the program at once with 128 + its number. A run
// that has not ended 0.8 s after the first (a host name still resolving, a
// disk that does not move) is ended then all the same, with the same message
// and status: every file is staged and renamed whole, so none is left half done.
void CatchInterrupts();

// The signal that interrupted the run; 0 while none has.
int InterruptSignal();

// The one line that tells the user of the interrupt by `signal`.
std::string InterruptMessage(int signal);

// Writes InterruptMessage(InterruptSignal()) to standard error, unless the
// backstop has begun to (then its line is let out whole first); once per process.
void TellInterrupt();

}  // namespace ardelon

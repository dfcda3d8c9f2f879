// SPDX-License-Identifier: MIT
#pragma once

namespace ardelon {

// Ctrl-C, SIGTERM and SIGHUP end a run in order: the first only marks the run
// as interrupted, so that the job stops and the pictures in flight keep what
// came; a second one ends the program at once with 128 + its number.
void CatchInterrupts();

// The signal that interrupted the run; 0 while none has.
int InterruptSignal();

}  // namespace ardelon

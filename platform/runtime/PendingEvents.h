// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace ardelon::platform {

// Lets window-free code (the page request) give the window a chance to handle
// its pending events. A window run time installs its handler from the window
// thread; ProcessPendingEvents() runs it only when called on that thread and
// does nothing anywhere else, or when no handler is installed.
void InstallPendingEventsHandler(std::function<void()> handler);
void ProcessPendingEvents();

// While the window thread waits inside a transfer, it calls KeepWindowAlive()
// on each turn of the wait, a tenth of a second apart at most. The window run
// time's handler lets the window repaint itself and ends the program when the
// user closes it, but runs none of the program's handlers: whatever else the
// user does waits for the next ProcessPendingEvents(). Same thread rule as
// above; a run time without a window installs nothing.
void InstallKeepWindowAliveHandler(std::function<void()> handler);
void KeepWindowAlive();

}  // namespace ardelon::platform

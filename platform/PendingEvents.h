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

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
// What a window manager sends when the user clicks a window's close button.
// Kept apart: Xlib's header defines macros (Status, None, Window) that clash
// with ordinary names.
#include <string>

#include "tests/desktop/XDesktop.h"

#include <X11/Xlib.h>

namespace ardelon::test {

bool XDesktop::AskToClose(const std::string& window) const {
    ::Display* display = XOpenDisplay(display_.c_str());
    if (!display) return false;
    const ::Window id = std::stoul(window);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = id;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, id, False, NoEventMask, &request) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"

namespace ardelon::test {

struct WindowGeometry {
    int x = 0;  // of the window's top-left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

// The frame a window manager draws around a window (_NET_FRAME_EXTENTS).
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The smallest and largest size the window asks the window system for.
struct SizeLimits {
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

// A private X display (Xvfb, bare unless a window manager is started) and the hands and eyes of a
// person in front of it: xdotool for the pointer and the keyboard, xclip for
// the clipboard, ImageMagick's import for screenshots, xprop for the hints a
// window gives. Everything it starts ends with it.
class XDesktop {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    // Starts Xvfb on a display number that is free; its output goes to
    // `logFolder`/xvfb.log.
    explicit XDesktop(const std::filesystem::path& logFolder);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Ready() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }  // ":N"
    // What went wrong when the display did not come up.
    const std::string& Problem() const { return problem_; }

    // Starts openbox on the display, with its stock settings, and waits until
    // it manages windows; its output goes to `logFolder`/openbox.log. False
    // with Problem() set when it does not come up.
    bool StartWindowManager(const std::filesystem::path& logFolder);

    // A visible window whose whole title is `title` (UTF-8), as an X window id.
    std::optional<std::string> FindWindow(const std::string& title) const;
    // Waits until such a window is visible.
    std::optional<std::string> WaitForWindow(const std::string& title) const;
    // Waits until no visible window has this title.
    bool WaitUntilGone(const std::string& title) const;
    std::optional<WindowGeometry> Geometry(const std::string& window) const;
    std::optional<SizeLimits> Limits(const std::string& window) const;
    // The window's own area on the screen (xwininfo), without any frame.
    std::optional<WindowGeometry> ClientArea(const std::string& window) const;
    // The frame a window manager has announced for the window; none before.
    std::optional<FrameExtents> Frame(const std::string& window) const;
    // The names in _NET_WM_ALLOWED_ACTIONS, set by a window manager.
    std::vector<std::string> AllowedActions(const std::string& window) const;
    // Width and height of each picture in the window's _NET_WM_ICON, and
    // whether each has a pixel that is not fully transparent.
    struct Icon {
        int width = 0;
        int height = 0;
        bool visible = false;
    };
    std::vector<Icon> Icons(const std::string& window) const;

    // Gives the keyboard focus to the window (there is no window manager to do it).
    bool Focus(const std::string& window) const;
    // Whether the window has the keyboard focus.
    bool HasFocus(const std::string& window) const;
    bool Click(int x, int y) const;  // left button, screen coordinates
    // Moves the window's top-left corner to `x`, `y` on the screen, as a
    // person drags a window aside.
    bool Move(const std::string& window, int x, int y) const;
    // Asks the window to close (WM_DELETE_WINDOW), as a window manager does
    // for its close button.
    bool AskToClose(const std::string& window) const;
    // Key presses in xdotool's names, one after the other: "ctrl+a", "Tab", "Return".
    bool Keys(const std::vector<std::string>& keys) const;
    // Types plain ASCII text. (xdotool types other characters by remapping a
    // key for a moment, and a program that reads the new key map late loses
    // them: a fault of the test tool, not of the program under test.)
    bool Type(const std::string& ascii) const;

    // Makes `text` the clipboard's content, offered by a running xclip that
    // the returned object ends; null when the clipboard did not take it.
    std::unique_ptr<Subprocess> OfferClipboard(const std::string& text) const;

    // Another program's window (xlogo) put over `area`, shown until the
    // returned object ends it; null when it did not appear.
    std::unique_ptr<Subprocess> Cover(const WindowGeometry& area) const;

    // The whole screen as a PNG file.
    bool Screenshot(const std::filesystem::path& file) const;
    // One window as a PNG file.
    bool WindowShot(const std::string& window, const std::filesystem::path& file) const;
    // The raw pixels of a rectangle of a window (in the window's pixels), to
    // see whether what it shows has changed; empty when it cannot be read.
    std::string Pixels(const std::string& window, int x, int y, int width, int height) const;

    // The environment changes that put a program on this display.
    std::vector<std::pair<std::string, std::optional<std::string>>> DisplayEnvironment() const;

    // Polls `done` until it holds or `limit` has passed.
    static bool PollUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    CommandResult Tool(const std::vector<std::string>& argv) const;

    std::unique_ptr<Subprocess> xvfb_;
    std::unique_ptr<Subprocess> windowManager_;  // declared after Xvfb: it ends first
    std::string display_;
    std::string problem_;
};

}  // namespace ardelon::test

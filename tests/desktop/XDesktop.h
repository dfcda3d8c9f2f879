// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/DesktopSession.h"
#include "tests/support/Subprocess.h"

namespace ardelon::test {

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
class XDesktop : public DesktopSession {
public:
    // Starts Xvfb on a display number that is free; its output goes to
    // `logFolder`/xvfb.log.
    explicit XDesktop(const std::filesystem::path& logFolder);
    ~XDesktop() override;
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Ready() const override { return !display_.empty(); }
    const std::string& Display() const { return display_; }  // ":N"
    const std::string& Problem() const override { return problem_; }
    std::vector<std::pair<std::string, std::optional<std::string>>> DisplayEnvironment() const override;
    std::string QtPlatform() const override { return "xcb"; }

    // Starts openbox on the display, with its stock settings, and waits until
    // it manages windows; its output goes to `logFolder`/openbox.log. False
    // with Problem() set when it does not come up.
    bool StartWindowManager(const std::filesystem::path& logFolder);

    // Windows by their X window id.
    std::optional<std::string> FindWindow(const std::string& title) const override;
    std::optional<WindowGeometry> Geometry(const std::string& window) const override;
    std::optional<SizeLimits> Limits(const std::string& window) const;
    // From xwininfo.
    std::optional<WindowGeometry> ClientArea(const std::string& window) const override;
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
    bool Focus(const std::string& window) const override;
    // Whether the window has the keyboard focus.
    bool HasFocus(const std::string& window) const;
    bool Click(int x, int y) const override;
    // Moves the pointer to `x`, `y` on the screen.
    bool MovePointer(int x, int y) const;
    // Moves the window's top-left corner to `x`, `y` on the screen, as a
    // person drags a window aside.
    bool Move(const std::string& window, int x, int y) const;
    // Asks the window to close (WM_DELETE_WINDOW), as a window manager does
    // for its close button.
    bool AskToClose(const std::string& window) const;
    bool Keys(const std::vector<std::string>& keys) const override;
    // Plain ASCII only: xdotool types other characters by remapping a key
    // for a moment, and a program that reads the new key map late loses
    // them, a fault of the test tool, not of the program under test.
    bool Type(const std::string& ascii) const override;
    // Offered by xclip.
    std::unique_ptr<Subprocess> OfferClipboard(const std::string& text) const override;

    // Another program's window (xlogo) put over `area`, shown until the
    // returned object ends it; null when it did not appear.
    std::unique_ptr<Subprocess> Cover(const WindowGeometry& area) const;

    bool Screenshot(const std::filesystem::path& file) const override;
    bool WindowShot(const std::string& window, const std::filesystem::path& file) const override;
    // A window id, or "root" for the whole screen.
    std::string Pixels(const std::string& window, int x, int y, int width, int height) const override;
    // A rectangle of the screen as a PNG file.
    bool AreaShot(const WindowGeometry& area, const std::filesystem::path& file) const;

private:
    CommandResult Tool(const std::vector<std::string>& argv) const;

    std::unique_ptr<Subprocess> xvfb_;
    std::unique_ptr<Subprocess> windowManager_;  // declared after Xvfb: it ends first
    std::string display_;
    std::string problem_;
};

}  // namespace ardelon::test

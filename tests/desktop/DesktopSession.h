// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Subprocess.h"

namespace ardelon::test {

struct WindowGeometry {
    int x = 0;  // of the window's top-left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

// A private desktop of a window system and the hands and eyes of a person in
// front of it: what the desktop test needs of X11 and of Wayland alike.
// Windows are named by an id of the window system's, as text.
class DesktopSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    virtual ~DesktopSession() = default;

    virtual bool Ready() const = 0;
    // What went wrong when the desktop did not come up.
    virtual const std::string& Problem() const = 0;
    // The environment changes that put a program on this desktop.
    virtual std::vector<std::pair<std::string, std::optional<std::string>>> DisplayEnvironment() const = 0;
    // The name of Qt's platform plugin for it (QT_QPA_PLATFORM).
    virtual std::string QtPlatform() const = 0;

    // A visible window whose whole title is `title` (UTF-8).
    virtual std::optional<std::string> FindWindow(const std::string& title) const = 0;
    // Where the window is on the screen and how large, with any frame or
    // decorations around it.
    virtual std::optional<WindowGeometry> Geometry(const std::string& window) const = 0;
    // The window's own area on the screen, without any frame or decorations.
    virtual std::optional<WindowGeometry> ClientArea(const std::string& window) const = 0;

    // Gives the keyboard focus to the window.
    virtual bool Focus(const std::string& window) const = 0;
    virtual bool Click(int x, int y) const = 0;  // left button, screen coordinates
    // Key presses in xdotool's names, one after the other: "ctrl+a", "Tab", "Return".
    virtual bool Keys(const std::vector<std::string>& keys) const = 0;
    // Types plain ASCII text.
    virtual bool Type(const std::string& ascii) const = 0;
    // Makes `text` the clipboard's content, offered by a running program that
    // the returned object ends; null when the clipboard did not take it.
    virtual std::unique_ptr<Subprocess> OfferClipboard(const std::string& text) const = 0;

    // The whole screen as a PNG file.
    virtual bool Screenshot(const std::filesystem::path& file) const = 0;
    // One window, as Geometry() has it, as a PNG file.
    virtual bool WindowShot(const std::string& window, const std::filesystem::path& file) const = 0;
    // The raw RGB pixels of a rectangle of a window's own area (in its
    // pixels), to see whether what it shows has changed; empty when it
    // cannot be read.
    virtual std::string Pixels(const std::string& window, int x, int y, int width, int height) const = 0;

    // Waits until a window titled `title` is visible.
    std::optional<std::string> WaitForWindow(const std::string& title) const;
    // Waits until no visible window has this title.
    bool WaitUntilGone(const std::string& title) const;

    // Polls `done` until it holds or `limit` has passed.
    static bool PollUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(20));
};

}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/XDesktop.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"

namespace ardelon::test {

// A private Wayland desktop: weston with its desktop shell, its output an X
// window that fills a private Xvfb screen at its own size. Weston's headless
// backend has no seat, so nothing could type or click there; on X11, weston
// turns the X server's keyboard and pointer into a Wayland seat, so xdotool's
// keys and clicks on the screen reach the Wayland windows as a person's do,
// with Wayland's keyboard focus and clipboard (wl-copy). Where the windows
// are and how large comes from weston's own scene graph, what they ask of
// weston from its record of the protocol (both by its debug protocol);
// pictures of the screen are what weston drew. Its socket and
// runtime files live in a temporary folder of its own; everything it starts
// ends with it.
class WaylandDesktop : public DesktopSession {
public:
    // Logs go to `logFolder`/xvfb.log and weston.log.
    explicit WaylandDesktop(const std::filesystem::path& logFolder);
    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    bool Ready() const override { return problem_.empty(); }
    const std::string& Problem() const override { return problem_; }
    std::vector<std::pair<std::string, std::optional<std::string>>> DisplayEnvironment() const override;
    std::string QtPlatform() const override { return "wayland"; }

    // Windows by their process and weston's surface id: "PID/ID".
    std::optional<std::string> FindWindow(const std::string& title) const override;
    std::optional<WindowGeometry> Geometry(const std::string& window) const override;
    // The part of the window's surface it declares opaque: Qt declares its
    // widgets so, not the decorations it draws around them.
    std::optional<WindowGeometry> ClientArea(const std::string& window) const override;

    // Clicks into a corner of the window's own area, clear of its controls,
    // unless it has the keyboard already (weston gives the keyboard to the
    // window clicked), and waits until the window shows that it has it.
    bool Focus(const std::string& window) const override;
    // Whether the window's decorations show that it has the keyboard.
    bool HasKeyboard(const std::string& window) const;
    // The smallest and largest size the window titled `title` last asked
    // weston for, from weston's record of the protocol.
    std::optional<SizeLimits> Limits(const std::string& title) const;
    // Weston follows the X pointer by its moves, not its place, and loses
    // what it missed or what went beyond the screen's edge; from the
    // screen's corner, where both meet, the move to the place is exact.
    bool Click(int x, int y) const override { return screen_.MovePointer(0, 0) && screen_.Click(x, y); }
    bool Keys(const std::vector<std::string>& keys) const override { return screen_.Keys(keys); }
    bool Type(const std::string& ascii) const override { return screen_.Type(ascii); }
    // Offered by wl-copy.
    std::unique_ptr<Subprocess> OfferClipboard(const std::string& text) const override;

    bool Screenshot(const std::filesystem::path& file) const override { return screen_.Screenshot(file); }
    bool WindowShot(const std::string& window, const std::filesystem::path& file) const override;
    std::string Pixels(const std::string& window, int x, int y, int width, int height) const override;

private:
    // A mapped top-level window as weston's scene graph shows it.
    struct View {
        std::string window;  // "PID/surface id"
        std::string title;
        WindowGeometry outer;
        std::optional<WindowGeometry> opaque;
    };
    // Starts weston-debug's record of the protocol and waits until it records.
    void RecordProtocol();
    std::vector<View> Views() const;
    std::optional<View> FindView(const std::string& window) const;
    CommandResult Tool(const std::vector<std::string>& argv) const;

    TempDir runtime_;  // weston's XDG_RUNTIME_DIR
    XDesktop screen_;  // the X server weston draws on and the hands that work it
    std::filesystem::path socket_;
    std::unique_ptr<Subprocess> weston_;    // declared after the X server: it ends first
    std::unique_ptr<Subprocess> protocol_;  // weston-debug's record of the protocol, into protocolLog_
    std::filesystem::path protocolLog_;
    std::string problem_;
};

}  // namespace ardelon::test

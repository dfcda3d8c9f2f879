// SPDX-License-Identifier: MIT
#include "tests/desktop/XDesktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>
#include <string_view>

namespace ardelon::test {
namespace {

using Clock = std::chrono::steady_clock;

// The title as a whole-name pattern for xdotool's extended regular expressions.
std::string WholeName(const std::string& title) {
    // The anchors make the pattern cover the whole name: the title "a.b" becomes ^a\.b$ and so
    // finds neither "a.bc" nor "axb".
    std::string pattern = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Only the end is trimmed; blanks at the front stay. A text of nothing but blanks and line ends
// comes back empty.
std::string TrimEnd(std::string text) {
    while (!text.empty() && std::string_view("\r\n ").find(text.back()) != std::string_view::npos) {
        text.pop_back();
    }
    return text;
}

// Reads the number behind the first occurrence of the key. stoi skips blanks before the digits and
// stops at the first character after them, so "Width: 640" followed by a line end gives 640.
std::optional<int> IntAfter(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::nullopt;
    try {
        return std::stoi(text.substr(at + key.size()));
    } catch (...) {
        // stoi throws both when no digits follow the key and when the number does not fit an int;
        // either counts as no value.
        return std::nullopt;
    }
}

// "…minimum size: 331 by 243" -> {331, 243}
std::optional<std::pair<int, int>> SizeAfter(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::nullopt;
    int width = 0;
    int height = 0;
    std::istringstream in(text.substr(at + key.size()));
    std::string by;
    // The word between the numbers is checked too, so two numbers joined by anything but "by" are
    // not taken for a size.
    if (!(in >> width >> by >> height) || by != "by") return std::nullopt;
    return std::make_pair(width, height);
}

// The value of an xprop -notype line "NAME = a, b, c" as its parts; empty
// when the property is not set.
std::vector<std::string> PropertyParts(const std::string& out) {
    std::vector<std::string> parts;
    // The separator is missing both in xprop's "not found" answer and in the empty output of a
    // failed call, so callers get an empty list for either.
    const size_t equals = out.find(" = ");
    if (equals == std::string::npos) return parts;
    std::istringstream in(TrimEnd(out.substr(equals + 3)));
    for (std::string part; std::getline(in, part, ',');) {
        // The split at commas leaves a blank before each later part: "1, 1, 20, 5" is stored as
        // "1", "1", "20", "5". Parts of blanks alone are dropped.
        const size_t first = part.find_first_not_of(' ');
        if (first != std::string::npos) parts.push_back(part.substr(first));
    }
    return parts;
}

// ImageMagick's geometry of a rectangle: "WxH+X+Y".
std::string Crop(int x, int y, int width, int height) {
    // The position comes first in the arguments but last in the text: x 10, y 20, width 300,
    // height 200 give "300x200+10+20".
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

}  // namespace

XDesktop::XDesktop(const std::filesystem::path& logFolder) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs this process starts. A stray copy of the
    // write end would hide the end of the pipe when Xvfb dies.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = "no pipe for Xvfb's display number";
        return;
    }
    SpawnOptions options;
    options.output = logFolder / "xvfb.log";
    // Xvfb's command line names descriptor 3, so the child has to see this write end under that
    // number.
    options.passFd = fds[1];
    // -displayfd: Xvfb takes the first free display number and writes it
    // there once it accepts connections.
    xvfb_ = std::make_unique<Subprocess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                 std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                                 "-nolisten", "tcp", "-noreset"},
        options);
    ::close(fds[1]);
    // With the parent's own write end closed, a read returns 0 once Xvfb is gone; otherwise the
    // loop would run on to its deadline.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // The line end marks the number as complete. It may arrive in pieces, and a "1" read ahead of
    // "2" and a line end must not be taken for display 1.
    while (xvfb_->Started() && Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd ready{fds[0], POLLIN, 0};
        // A time-out and an interrupted poll are treated alike: the loop condition looks at the
        // process and the deadline again, at least about every 100 ms.
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // Xvfb ended without a display
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    number = TrimEnd(number);
    if (!xvfb_->Started()) {
        problem_ = "Xvfb could not be started (is the package xvfb installed?)";
    } else if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        problem_ = "Xvfb gave no display number; see " + options.output.string();
    } else {
        // The only place that sets display_. It stays empty on every failing path, and Ready()
        // reports just that.
        display_ = ":" + number;
    }
}

XDesktop::~XDesktop() = default;  // the Subprocess ends Xvfb

std::vector<std::pair<std::string, std::optional<std::string>>> XDesktop::DisplayEnvironment() const {
    // A toolkit that finds WAYLAND_DISPLAY may open its window in that session instead of on this
    // X display, so the variable is listed without a value.
    return {{"DISPLAY", display_}, {"WAYLAND_DISPLAY", std::nullopt}};
}

bool XDesktop::StartWindowManager(const std::filesystem::path& logFolder) {
    SpawnOptions options;
    options.output = logFolder / "openbox.log";
    options.environment = DisplayEnvironment();
    // Its stock settings, not the developer's own, decide the frame.
    const std::filesystem::path settings = logFolder / "openbox-config";
    std::filesystem::create_directories(settings);
    options.environment.push_back({"XDG_CONFIG_HOME", settings.string()});
    windowManager_ = std::make_unique<Subprocess>(std::vector<std::string>{"openbox"}, options);
    // A window manager that follows the desktop conventions names its check
    // window on the root window once it manages windows.
    auto managing = [&] {
        // A failed or early xprop call lacks this text as well, so it counts as "not yet" and is
        // polled again.
        return Tool({"xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id #") !=
               std::string::npos;
    };
    // Asked before polling, so a missing program is reported at once and with its own message
    // instead of after the wait.
    if (!windowManager_->Started()) {
        problem_ = "openbox could not be started (is the package openbox installed?)";
    } else if (!PollUntil(managing)) {
        problem_ = "openbox did not take over the display; see " + options.output.string();
    } else {
        return true;
    }
    windowManager_.reset();
    return false;
}

CommandResult XDesktop::Tool(const std::vector<std::string>& argv) const {
    SpawnOptions options;
    // Every client tool passes through here, so none can reach the developer's own display by
    // inheriting DISPLAY.
    options.environment = DisplayEnvironment();
    return RunCommand(argv, options, std::chrono::seconds(20));
}

std::optional<std::string> XDesktop::FindWindow(const std::string& title) const {
    const CommandResult found = Tool({"xdotool", "search", "--onlyvisible", "--name", WholeName(title)});
    // xdotool search fails when nothing matches, so a window that exists but is not mapped yet
    // looks the same as none at all. Callers can simply ask again.
    if (found.status != 0) return std::nullopt;
    std::istringstream ids(found.out);
    for (std::string id; std::getline(ids, id);) {
        // xdotool's search ignores letter case; the title must match exactly.
        if (!id.empty() && TrimEnd(Tool({"xdotool", "getwindowname", id}).out) == title) return id;
    }
    return std::nullopt;
}

std::optional<WindowGeometry> XDesktop::Geometry(const std::string& window) const {
    const CommandResult shell = Tool({"xdotool", "getwindowgeometry", "--shell", window});
    if (shell.status != 0) return std::nullopt;
    // The added line end lets the keys below match on the first line too, while keeping "X=" from
    // matching in the middle of a line.
    const std::string text = "\n" + shell.out;
    const auto x = IntAfter(text, "\nX=");
    const auto y = IntAfter(text, "\nY=");
    const auto width = IntAfter(text, "\nWIDTH=");
    const auto height = IntAfter(text, "\nHEIGHT=");
    if (!x || !y || !width || !height) return std::nullopt;
    return WindowGeometry{*x, *y, *width, *height};
}

std::optional<SizeLimits> XDesktop::Limits(const std::string& window) const {
    const CommandResult hints = Tool({"xprop", "-id", window, "WM_NORMAL_HINTS"});
    if (hints.status != 0) return std::nullopt;
    const auto min = SizeAfter(hints.out, "minimum size:");
    const auto max = SizeAfter(hints.out, "maximum size:");
    // A window that states only one of the two limits is reported as having none.
    if (!min || !max) return std::nullopt;
    return SizeLimits{min->first, min->second, max->first, max->second};
}

std::optional<WindowGeometry> XDesktop::ClientArea(const std::string& window) const {
    const CommandResult info = Tool({"xwininfo", "-id", window});
    if (info.status != 0) return std::nullopt;
    const auto x = IntAfter(info.out, "Absolute upper-left X:");
    const auto y = IntAfter(info.out, "Absolute upper-left Y:");
    // The search is case-sensitive, so xwininfo's "Border width:" line is not mistaken for this
    // one.
    const auto width = IntAfter(info.out, "Width:");
    const auto height = IntAfter(info.out, "Height:");
    if (!x || !y || !width || !height) return std::nullopt;
    return WindowGeometry{*x, *y, *width, *height};
}

std::optional<FrameExtents> XDesktop::Frame(const std::string& window) const {
    const std::vector<std::string> parts =
        PropertyParts(Tool({"xprop", "-id", window, "-notype", "_NET_FRAME_EXTENTS"}).out);
    // The property holds left, right, top, bottom, the order of FrameExtents: "1, 1, 20, 5" means
    // a title bar side of 20. An unset property gives no parts and ends here.
    if (parts.size() != 4) return std::nullopt;
    try {
        return FrameExtents{std::stoi(parts[0]), std::stoi(parts[1]), std::stoi(parts[2]), std::stoi(parts[3])};
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<std::string> XDesktop::AllowedActions(const std::string& window) const {
    return PropertyParts(Tool({"xprop", "-id", window, "-notype", "_NET_WM_ALLOWED_ACTIONS"}).out);
}

std::vector<XDesktop::Icon> XDesktop::Icons(const std::string& window) const {
    // Raw numbers (format 32, cardinals): width, height, then width * height
    // ARGB pixels, for each picture in turn.
    const std::vector<std::string> parts =
        PropertyParts(Tool({"xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"}).out);
    std::vector<Icon> icons;
    size_t at = 0;
    try {
        // Each round needs at least the two size numbers; a 16 by 16 picture then uses 2 + 256 =
        // 258 parts in all.
        while (at + 2 <= parts.size()) {
            Icon icon{std::stoi(parts[at]), std::stoi(parts[at + 1]), false};
            const size_t pixels = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
            at += 2;
            // Since at never exceeds the part count, the subtraction cannot wrap. The signs are
            // tested first, so a product computed from a negative size is never relied on. One bad
            // picture discards the whole list.
            if (icon.width <= 0 || icon.height <= 0 || parts.size() - at < pixels) return {};
            for (size_t i = 0; i < pixels; ++i) {
                // The top byte is the alpha: 2147483648 (0x80000000) shifts to 128 and is visible,
                // 16777215 (0x00ffffff) shifts to 0. Opaque pixels exceed an int, hence stoul.
                if ((std::stoul(parts[at + i]) >> 24) != 0) icon.visible = true;
            }
            at += pixels;
            icons.push_back(icon);
        }
    } catch (...) {
        return {};
    }
    // A leftover number that starts no full picture means the property is malformed, and then no
    // picture is reported.
    return at == parts.size() ? icons : std::vector<Icon>();
}

bool XDesktop::Focus(const std::string& window) const {
    return Tool({"xdotool", "windowfocus", "--sync", window}).status == 0;
}

bool XDesktop::HasFocus(const std::string& window) const {
    const CommandResult focused = Tool({"xdotool", "getwindowfocus"});
    // The ids are compared as text. Both FindWindow and this call give xdotool's decimal form; a
    // hexadecimal id of the same window would not match.
    return focused.status == 0 && TrimEnd(focused.out) == window;
}

bool XDesktop::MovePointer(int x, int y) const {
    // mousemove --sync waits for the pointer to move, and so without end
    // when it is there already.
    const std::string at = "\n" + Tool({"xdotool", "getmouselocation", "--shell"}).out;
    // An optional without a value equals no number, so when the position cannot be read the
    // pointer is moved anyway.
    if (IntAfter(at, "\nX=") == x && IntAfter(at, "\nY=") == y) return true;
    return Tool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}).status == 0;
}

// The button is pressed only after the pointer has arrived; a failed move sends no click to
// whatever lies under the old position.
bool XDesktop::Click(int x, int y) const { return MovePointer(x, y) && Tool({"xdotool", "click", "1"}).status == 0; }

bool XDesktop::Move(const std::string& window, int x, int y) const {
    return Tool({"xdotool", "windowmove", "--sync", window, std::to_string(x), std::to_string(y)}).status == 0;
}

bool XDesktop::Keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
    // Each entry is an argument of its own, so chords such as "ctrl+a" are pressed one after
    // another in the given order.
    argv.insert(argv.end(), keys.begin(), keys.end());
    return Tool(argv).status == 0;
}

bool XDesktop::Type(const std::string& ascii) const {
    for (char c : ascii) {
        // The casts matter where char is signed: a UTF-8 byte such as 0xe4 would be negative
        // there. Line ends and tabs are refused too, and the whole text is checked before the
        // first key is sent.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
    }
    // The "--" ends the options, so a text that begins with a dash is typed and not parsed.
    return Tool({"xdotool", "type", "--delay", "12", "--", ascii}).status == 0;
}

std::unique_ptr<Subprocess> XDesktop::OfferClipboard(const std::string& text) const {
    SpawnOptions options;
    options.environment = DisplayEnvironment();
    options.input = text;
    // -quiet keeps xclip in the foreground, serving the clipboard until it is ended.
    auto owner =
        std::make_unique<Subprocess>(std::vector<std::string>{"xclip", "-selection", "clipboard", "-quiet"}, options);
    // Ready once another client reads the text back from it.
    auto readBack = [&] { return Tool({"xclip", "-selection", "clipboard", "-out"}).out == text; };
    const bool offered = owner->Started() && PollUntil(readBack, std::chrono::seconds(10));
    // The caller owns the clipboard's server and must keep the object for as long as the text is
    // to be pasted. On failure the process goes with the local pointer.
    return offered ? std::move(owner) : nullptr;
}

std::unique_ptr<Subprocess> XDesktop::Cover(const WindowGeometry& area) const {
    SpawnOptions options;
    options.environment = DisplayEnvironment();
    const std::string geometry = std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
                                 std::to_string(area.x) + "+" + std::to_string(area.y);
    auto cover = std::make_unique<Subprocess>(std::vector<std::string>{"xlogo", "-geometry", geometry}, options);
    // Waiting for the window, not just the process, ensures that the cover has been mapped when
    // the caller goes on.
    const bool shown = cover->Started() && WaitForWindow("xlogo").has_value();
    return shown ? std::move(cover) : nullptr;
}

bool XDesktop::Screenshot(const std::filesystem::path& file) const {
    return Tool({"import", "-window", "root", "-strip", file.string()}).status == 0;
}

bool XDesktop::WindowShot(const std::string& window, const std::filesystem::path& file) const {
    return Tool({"import", "-window", window, "-strip", file.string()}).status == 0;
}

bool XDesktop::AreaShot(const WindowGeometry& area, const std::filesystem::path& file) const {
    // A crop keeps its offset within the full screen; +repage drops it, so that the file describes
    // just the rectangle.
    return Tool({"import", "-window", "root", "-crop", Crop(area.x, area.y, area.width, area.height), "+repage",
                 "-strip", file.string()})
               .status == 0;
}

std::string XDesktop::Pixels(const std::string& window, int x, int y, int width, int height) const {
    const CommandResult raw =
        Tool({"import", "-window", window, "-crop", Crop(x, y, width, height), "-depth", "8", "rgb:-"});
    // Raw RGB has three bytes a pixel, so 10 by 4 must give 120. A rectangle reaching past the
    // window's edge yields fewer and is refused, which lets callers find pixel (px, py) at (py *
    // width + px) * 3.
    const bool whole = raw.status == 0 && raw.out.size() == static_cast<size_t>(width) * height * 3;
    return whole ? raw.out : std::string();
}

}  // namespace ardelon::test

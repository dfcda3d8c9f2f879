// SPDX-License-Identifier: MIT
#include "tests/desktop/WaylandDesktop.h"

#include <cstdio>
#include <sstream>

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// Weston's settings for the test: no panel (nothing but the windows on the
// screen), no on-screen keyboard popping up over a text box, no screen lock.
constexpr const char* kWestonSettings =
    "[core]\n"
    "idle-time=0\n"
    "[shell]\n"
    "panel-position=none\n"
    "locking=false\n"
    "[input-method]\n"
    "path=\n";

// "(611, 428) -> (945, 671)" after `key` in `line`.
std::optional<WindowGeometry> CornersAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    char open1 = 0, comma1 = 0, close1 = 0, open2 = 0, comma2 = 0, close2 = 0;
    std::string arrow;
    std::istringstream in(line.substr(at + key.size()));
    if (!(in >> open1 >> left >> comma1 >> top >> close1 >> arrow >> open2 >> right >> comma2 >> bottom >> close2) ||
        open1 != '(' || comma1 != ',' || close1 != ')' || arrow != "->" || open2 != '(' || comma2 != ',' ||
        close2 != ')') {
        return std::nullopt;
    }
    return WindowGeometry{left, top, right - left, bottom - top};
}

// The text between `before` and `after` in `line`, when both are there.
std::optional<std::string> Between(const std::string& line, const std::string& before, const std::string& after) {
    const size_t start = line.find(before);
    if (start == std::string::npos) return std::nullopt;
    const size_t end = line.find(after, start + before.size());
    if (end == std::string::npos) return std::nullopt;
    return line.substr(start + before.size(), end - start - before.size());
}

}  // namespace

WaylandDesktop::WaylandDesktop(const fs::path& logFolder)
    : screen_(logFolder), socket_(runtime_.path() / "wayland-0"), protocolLog_(logFolder / "wayland-protocol.log") {
    if (!screen_.Ready()) {
        problem_ = screen_.Problem();
        return;
    }
    const fs::path settings = runtime_.path() / "weston.ini";
    WriteFileBytes(settings, kWestonSettings);
    SpawnOptions options;
    options.output = logFolder / "weston.log";
    options.environment = screen_.DisplayEnvironment();
    options.environment.push_back({"XDG_RUNTIME_DIR", runtime_.str()});
    options.environment.push_back({"WAYLAND_SOCKET", std::nullopt});
    weston_ = std::make_unique<Subprocess>(
        std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman",
                                 "--width=" + std::to_string(kScreenWidth), "--height=" + std::to_string(kScreenHeight),
                                 "--socket=" + socket_.filename().string(), "--config=" + settings.string(),
                                 // the debug protocol: the scene graph
                                 "--debug"},
        options);
    // Up once its scene graph shows its output. On an X server without a
    // window manager, the output's window sits at the screen's origin: with
    // the screen's size, its coordinates are the screen's.
    std::optional<WindowGeometry> output;
    auto up = [&] {
        std::istringstream graph(Tool({"weston-debug", "scene-graph"}).out);
        for (std::string line; std::getline(graph, line) && !output;) output = CornersAfter(line, "position: ");
        return output.has_value();
    };
    if (!weston_->Started()) {
        problem_ = "weston could not be started (is the package weston installed?)";
    } else if (!PollUntil(up)) {
        problem_ = "weston did not come up on " + screen_.Display() + "; see " + options.output.string();
    } else if (output->x != 0 || output->y != 0 || output->width != kScreenWidth || output->height != kScreenHeight) {
        problem_ = "weston's output is not the size of the X screen; see " + options.output.string();
    } else {
        RecordProtocol();
    }
}

void WaylandDesktop::RecordProtocol() {
    SpawnOptions options;
    options.output = protocolLog_;
    options.environment = DisplayEnvironment();
    protocol_ = std::make_unique<Subprocess>(std::vector<std::string>{"weston-debug", "proto"}, options);
    // Recording once the requests of another client show in the record.
    auto recording = [&] {
        Tool({"weston-debug", "scene-graph"});
        return ReadFileBytes(protocolLog_).find(" rq ") != std::string::npos;
    };
    if (!protocol_->Started() || !PollUntil(recording)) problem_ = "weston-debug recorded no protocol";
}

WaylandDesktop::~WaylandDesktop() = default;  // weston first, then the X server, then the folder

std::vector<std::pair<std::string, std::optional<std::string>>> WaylandDesktop::DisplayEnvironment() const {
    // A socket named by its full path needs no XDG_RUNTIME_DIR of the program's.
    return {{"WAYLAND_DISPLAY", socket_.string()},
            {"WAYLAND_SOCKET", std::nullopt},
            {"DISPLAY", std::nullopt},
            // Qt's own decorations, as a desktop without server-side ones shows them.
            {"QT_WAYLAND_DISABLE_WINDOWDECORATION", std::nullopt},
            {"QT_WAYLAND_DECORATION", std::nullopt},
            {"QT_WAYLAND_SHELL_INTEGRATION", std::nullopt}};
}

CommandResult WaylandDesktop::Tool(const std::vector<std::string>& argv) const {
    SpawnOptions options;
    options.environment = DisplayEnvironment();
    options.environment.push_back({"TMPDIR", runtime_.str()});
    return RunCommand(argv, options, std::chrono::seconds(20));
}

std::vector<WaylandDesktop::View> WaylandDesktop::Views() const {
    // Each view's line names its role, surface and title; its position and
    // opaque region follow on lines of their own.
    std::vector<View> views;
    std::istringstream graph(Tool({"weston-debug", "scene-graph"}).out);
    View* current = nullptr;
    for (std::string line; std::getline(graph, line);) {
        if (line.find("View ") != std::string::npos && line.find("(role ") != std::string::npos) {
            current = nullptr;
            if (line.find("role xdg_toplevel,") == std::string::npos) continue;
            // A surface's number is its client's own: with the process, it
            // names one window.
            const std::optional<std::string> process = Between(line, "PID ", ",");
            const std::optional<std::string> surface = Between(line, "surface ID ", ",");
            const std::optional<std::string> title = Between(line, "top-level window '", "' of ");
            if (!process || !surface || !title) continue;
            views.push_back(View{*process + "/" + *surface, *title, {}, std::nullopt});
            current = &views.back();
        } else if (current && line.find("position: ") != std::string::npos) {
            current->outer = CornersAfter(line, "position: ").value_or(WindowGeometry{});
        } else if (current && line.find("[fully opaque]") != std::string::npos) {
            current->opaque = current->outer;
        } else if (current && line.find("[opaque: ") != std::string::npos) {
            current->opaque = CornersAfter(line, "[opaque: ");
        }
    }
    return views;
}

std::optional<WaylandDesktop::View> WaylandDesktop::FindView(const std::string& window) const {
    for (const View& view : Views()) {
        if (view.window == window) return view;
    }
    return std::nullopt;
}

std::optional<std::string> WaylandDesktop::FindWindow(const std::string& title) const {
    for (const View& view : Views()) {
        if (view.title == title && view.outer.width > 0) return view.window;
    }
    return std::nullopt;
}

std::optional<WindowGeometry> WaylandDesktop::Geometry(const std::string& window) const {
    const std::optional<View> view = FindView(window);
    if (!view) return std::nullopt;
    return view->outer;
}

std::optional<WindowGeometry> WaylandDesktop::ClientArea(const std::string& window) const {
    const std::optional<View> view = FindView(window);
    if (!view) return std::nullopt;
    return view->opaque;
}

bool WaylandDesktop::HasKeyboard(const std::string& window) const {
    // Qt draws the title and the buttons of the window that has the keyboard
    // in black, of the others in grey. The icon, at the left, is left out.
    constexpr int kIconWidth = 32;
    const std::optional<View> view = FindView(window);
    if (!view || !view->opaque) return false;
    const int height = view->opaque->y - view->outer.y;
    const int width = view->outer.width - kIconWidth;
    if (height <= 0 || width <= 0) return false;
    const std::string rgb = screen_.Pixels("root", view->outer.x + kIconWidth, view->outer.y, width, height);
    for (size_t i = 0; i + 3 <= rgb.size(); i += 3) {
        if (static_cast<unsigned char>(rgb[i]) < 64 && static_cast<unsigned char>(rgb[i + 1]) < 64 &&
            static_cast<unsigned char>(rgb[i + 2]) < 64) {
            return true;
        }
    }
    return false;
}

std::optional<SizeLimits> WaylandDesktop::Limits(const std::string& title) const {
    // Lines as "... client 0x55d0 rq xdg_toplevel@19.set_min_size(331, 243)":
    // the window is the toplevel object of the client that gave it the title.
    std::vector<std::string> calls;
    std::istringstream record(ReadFileBytes(protocolLog_));
    for (std::string line; std::getline(record, line);) {
        const size_t client = line.find("client ");
        if (client != std::string::npos && line.find(" rq xdg_toplevel@", client) != std::string::npos) {
            calls.push_back(line.substr(client));
        }
    }
    const std::string titled = ".set_title(\"" + title + "\")";
    std::optional<std::string> object;  // "client 0x55d0 rq xdg_toplevel@19"
    for (const std::string& call : calls) {
        if (const size_t at = call.find(titled); at != std::string::npos) object = call.substr(0, at);
    }
    if (!object) return std::nullopt;
    std::optional<std::pair<int, int>> min;
    std::optional<std::pair<int, int>> max;
    for (const std::string& call : calls) {
        if (call.rfind(*object + ".", 0) != 0) continue;
        const std::string request = call.substr(object->size());
        int width = 0;
        int height = 0;
        if (std::sscanf(request.c_str(), ".set_min_size(%d, %d)", &width, &height) == 2) min = {width, height};
        if (std::sscanf(request.c_str(), ".set_max_size(%d, %d)", &width, &height) == 2) max = {width, height};
    }
    if (!min || !max) return std::nullopt;
    return SizeLimits{min->first, min->second, max->first, max->second};
}

bool WaylandDesktop::Focus(const std::string& window) const {
    // Keys pressed before the window has shown that it has the keyboard are
    // lost; a second click on the same place would be a double click.
    if (HasKeyboard(window)) return true;
    const std::optional<WindowGeometry> client = ClientArea(window);
    return client && screen_.Click(client->x + 2, client->y + 2) &&
           PollUntil([&] { return HasKeyboard(window); }, std::chrono::seconds(10));
}

std::unique_ptr<Subprocess> WaylandDesktop::OfferClipboard(const std::string& text) const {
    SpawnOptions options;
    options.environment = DisplayEnvironment();
    options.environment.push_back({"TMPDIR", runtime_.str()});
    options.input = text;
    // --foreground keeps wl-copy serving the clipboard until it is ended.
    auto owner = std::make_unique<Subprocess>(std::vector<std::string>{"wl-copy", "--foreground"}, options);
    auto readBack = [&] { return Tool({"wl-paste", "--no-newline"}).out == text; };
    const bool offered = owner->Started() && PollUntil(readBack, std::chrono::seconds(10));
    return offered ? std::move(owner) : nullptr;
}

bool WaylandDesktop::WindowShot(const std::string& window, const fs::path& file) const {
    const std::optional<WindowGeometry> area = Geometry(window);
    return area && screen_.AreaShot(*area, file);
}

std::string WaylandDesktop::Pixels(const std::string& window, int x, int y, int width, int height) const {
    const std::optional<WindowGeometry> client = ClientArea(window);
    if (!client) return std::string();
    return screen_.Pixels("root", client->x + x, client->y + y, width, height);
}

}  // namespace ardelon::test

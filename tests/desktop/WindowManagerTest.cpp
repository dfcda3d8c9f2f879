// SPDX-License-Identifier: MIT
// The program's window under a real window manager (openbox): the frame is
// drawn only after the window is shown, and the window must then still have
// the form's outer size, offer no way to grow, and show its title and icon.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "tests/desktop/DesktopFixture.h"

namespace ardelon::test {
namespace {

// The form's outer size, frame included.
constexpr int kOuterWidth = 331;
constexpr int kOuterHeight = 243;

// The right and bottom edges of the form's controls.
std::pair<int, int> ControlsExtent() {
    int right = 0;
    int bottom = 0;
    for (const platform::ControlSpec& c : MainWindowSpec().controls) {
        right = std::max(right, c.left + c.width);
        bottom = std::max(bottom, c.top + c.height);
    }
    return {right, bottom};
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

using WindowManagerTest = DesktopFixture;

TEST_F(WindowManagerTest, UnderOpenboxTheFramedWindowKeepsItsOuterSizeOffersNoMaximiseAndShowsItsIcon) {
    if (!Step("window-manager", [&] { StartWindowManager(); })) return;
    if (!Step("start", [&] { StartProgram(ARDELON_PROGRAM); })) return;
    if (!Step("outer-size", [&] {
            std::optional<FrameExtents> frame;
            std::optional<WindowGeometry> client;
            // The frame and the shrunk client area arrive some turns of the
            // event loop after the window shows.
            XDesktop::PollUntil([&] {
                frame = Desktop().Frame(MainWindowId());
                client = Desktop().ClientArea(MainWindowId());
                return frame && client && client->width + frame->left + frame->right == kOuterWidth &&
                       client->height + frame->top + frame->bottom == kOuterHeight;
            });
            ASSERT_TRUE(frame.has_value()) << "openbox announced no frame (_NET_FRAME_EXTENTS)";
            ASSERT_TRUE(client.has_value());
            ASSERT_GT(frame->top, 0) << "openbox drew no title bar: nothing to check";
            EXPECT_EQ(client->width + frame->left + frame->right, kOuterWidth)
                << "client width " << client->width << ", frame " << frame->left << " + " << frame->right;
            EXPECT_EQ(client->height + frame->top + frame->bottom, kOuterHeight)
                << "client height " << client->height << ", frame " << frame->top << " + " << frame->bottom;
            const auto [right, bottom] = ControlsExtent();
            EXPECT_GE(client->width, right);
            EXPECT_GE(client->height, bottom);
            // The frame, not the client area, is centred on the screen.
            EXPECT_EQ(client->x - frame->left, (XDesktop::kScreenWidth - kOuterWidth) / 2);
            EXPECT_EQ(client->y - frame->top, (XDesktop::kScreenHeight - kOuterHeight) / 2);
            // Still one size only: the window manager cannot resize it.
            const std::optional<SizeLimits> limits = Desktop().Limits(MainWindowId());
            ASSERT_TRUE(limits.has_value());
            EXPECT_EQ(limits->minWidth, client->width);
            EXPECT_EQ(limits->minHeight, client->height);
            EXPECT_EQ(limits->maxWidth, client->width);
            EXPECT_EQ(limits->maxHeight, client->height);
        }))
        return;
    if (!Step("actions", [&] {
            const std::vector<std::string> actions = Desktop().AllowedActions(MainWindowId());
            ASSERT_TRUE(Has(actions, "_NET_WM_ACTION_CLOSE")) << "openbox offers no actions for the window";
            EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_MINIMIZE"));
            EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
            EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
            EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_RESIZE"));
        }))
        return;
    if (!Step("icon", [&] {
            // The program's own 16 x 16 picture (openbox puts a 48 x 48 one of
            // its own on windows that bring none).
            const std::vector<XDesktop::Icon> icons = Desktop().Icons(MainWindowId());
            ASSERT_FALSE(icons.empty()) << "the window has no icon (_NET_WM_ICON)";
            const bool ownIcon = std::any_of(icons.begin(), icons.end(), [](const XDesktop::Icon& icon) {
                return icon.width == 16 && icon.height == 16 && icon.visible;
            });
            EXPECT_TRUE(ownIcon) << "no visible 16 x 16 picture among the window's " << icons.size() << " icons";
            EXPECT_TRUE(ShootWindow("framed-window.png"));
        }))
        return;
    Step("esc", [&] { CloseWithEsc(); });
}

}  // namespace
}  // namespace ardelon::test

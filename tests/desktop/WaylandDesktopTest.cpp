// SPDX-License-Identifier: MIT
// The real program on a Wayland desktop (weston, Qt's Wayland platform
// plugin), worked through the keyboard, the pointer and the clipboard of a
// Wayland seat. Wayland lets no window place itself: weston chooses where
// the window goes, so its place is not checked; its size is.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/MainForm.h"
#include "tests/desktop/DesktopFixture.h"
#include "tests/desktop/WaylandDesktop.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// The main window's title as Wayland has it (UTF-8).
const std::string kTitle = "Ardelon";

// The form's outer size, decorations included.
constexpr int kOuterWidth = 331;
constexpr int kOuterHeight = 243;

struct Way {
    const char* name;
    Hands hands;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

const Way kWays[] = {{"Mouse", Hands::Mouse}, {"Keyboard", Hands::Keyboard}};

class WaylandDesktopTest : public DesktopFixture, public ::testing::WithParamInterface<Way> {
protected:
    std::unique_ptr<DesktopSession> OpenDesktop(const fs::path& logFolder) override {
        return std::make_unique<WaylandDesktop>(logFolder);
    }

    // The window keeps the form's outer size around the decorations Qt draws
    // itself, unless they leave too little room for the controls: then the
    // window grows by what they lack, and no control is cut off.
    void ExpectOuterSize() {
        const std::optional<WindowGeometry> outer = Session().Geometry(MainWindowId());
        const std::optional<WindowGeometry> client = Session().ClientArea(MainWindowId());
        ASSERT_TRUE(outer.has_value());
        ASSERT_TRUE(client.has_value()) << "the window declares no area of its own";
        int right = 0;
        int bottom = 0;
        for (const platform::ControlSpec& c : MainWindowSpec().controls) {
            right = std::max(right, c.left + c.width);
            bottom = std::max(bottom, c.top + c.height);
        }
        const int frameWidth = outer->width - client->width;
        const int frameHeight = outer->height - client->height;
        ASSERT_GT(frameHeight, 0) << "no title bar: nothing to check";
        EXPECT_EQ(outer->width, std::max(kOuterWidth, right + frameWidth))
            << "client width " << client->width << ", decorations " << frameWidth;
        EXPECT_EQ(outer->height, std::max(kOuterHeight, bottom + frameHeight))
            << "client height " << client->height << ", decorations " << frameHeight;
        // Not resizable: the window asks for one size only.
        const std::optional<SizeLimits> limits = static_cast<const WaylandDesktop&>(Session()).Limits(kTitle);
        ASSERT_TRUE(limits.has_value()) << "the window asked for no size limits";
        EXPECT_EQ(limits->minWidth, limits->maxWidth);
        EXPECT_EQ(limits->minHeight, limits->maxHeight);
        // All of it on the screen, wherever weston put it.
        EXPECT_GE(outer->x, 0);
        EXPECT_GE(outer->y, 0);
        EXPECT_LE(outer->x + outer->width, DesktopSession::kScreenWidth);
        EXPECT_LE(outer->y + outer->height, DesktopSession::kScreenHeight);
    }

    TestHttpServer server_;
    TempDir dir_;
};

TEST_P(WaylandDesktopTest, TheWindowHasItsSizeAPastedLinkIsAnalysedTheDownloadLandsAndEscEnds) {
    hands_ = GetParam().hands;
    constexpr int kPictures = 3;
    const std::string link = ServeAlbum(server_, "/album", kPictures);
    const fs::path folder = dir_.path() / "pictures";
    fs::create_directory(folder);

    if (!Step("start", [&] {
            StartProgram(ARDELON_PROGRAM);
            if (!HasFatalFailure()) ExpectOuterSize();
        }))
        return;
    if (!Step("paste-link", [&] {
            PasteLink(link);
            // Select all and paste is one change of the text: one request.
            ASSERT_EQ(server_.RequestCount(), 1u);
            EXPECT_EQ(server_.LastRequest().path, "/album");
        }))
        return;
    if (!Step("browse", [&] { ChooseFolder(folder); })) return;
    if (!Step("download", [&] {
            Press(kDownloadButton);
            ExpectPictures(folder, kPictures);
            WaitForQuietLog();
            EXPECT_TRUE(ShootWindow("window-after-download.png"));
        }))
        return;
    Step("esc", [&] { CloseWithEsc(); });
}

INSTANTIATE_TEST_SUITE_P(Ways, WaylandDesktopTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ardelon::test

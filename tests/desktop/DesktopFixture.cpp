// SPDX-License-Identifier: MIT
#include "tests/desktop/DesktopFixture.h"

#include <sys/stat.h>

#include <array>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// Window titles as the window system reports them (UTF-8, from `printf TITLE | xxd`).
const std::string kMainTitle = "Ardelon";
const std::string kFolderBrowserTitle = "\xe9\x80\x89\xe6\x8b\xa9\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\xb9";  // 选择文件夹
const std::string kNewFolderTitle =
    "\xe6\x96\xb0\xe5\xbb\xba\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\xb9\xe5\xad\x98\xe6\x94\xbe";  // 新建文件夹存放

// The form's outer size.
constexpr int kWindowWidth = 331;
constexpr int kWindowHeight = 243;

// Where Tab goes: the link box, the two download buttons, browse, and round
// again. The disabled button, the log and the folder box are skipped.
constexpr std::array<int, 4> kTabRing = {kUrlBox, kDownloadButton, kDownloadNewButton, kBrowseButton};

// Gives the control's place in kTabRing, or -1 for one that Tab skips. Press relies on the -1 to
// refuse such a target.
int RingIndex(int control) {
    for (size_t i = 0; i < kTabRing.size(); ++i) {
        if (kTabRing[i] == control) return static_cast<int>(i);
    }
    return -1;
}

// Whether raw RGB pixels show anything: a window not painted yet is one colour.
bool ShowsSomething(const std::string& rgb) {
    // Starts at the second pixel and compares each with the first three bytes. Empty input or a
    // single pixel leaves nothing to compare, so it counts as showing nothing.
    for (size_t i = 3; i + 3 <= rgb.size(); i += 3) {
        if (rgb.compare(i, 3, rgb, 0, 3) != 0) return true;
    }
    return false;
}

// Parameterised cases have slashes in their names. Turning them into dashes gives one flat folder
// per case: "Ways/DesktopScenarioTest.X/Mouse" becomes "Ways-DesktopScenarioTest.X-Mouse".
std::string CaseName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '-';
    }
    return name;
}

}  // namespace

void DesktopFixture::SetUp() {
    artifacts_ = fs::path(ARDELON_ARTIFACTS) / CaseName();
    std::error_code ignored;
    // With an error_code, remove_all does not throw, so leftovers that cannot be deleted do not
    // end the test. The create_directories call after it throws on failure.
    fs::remove_all(artifacts_, ignored);
    fs::create_directories(artifacts_);
    // The folder has to exist by now, because the session is told to write its logs there. The
    // call is virtual and made from SetUp, so a derived fixture's desktop is the one opened.
    desktop_ = OpenDesktop(artifacts_);
    ASSERT_TRUE(desktop_->Ready()) << desktop_->Problem();
}

std::unique_ptr<DesktopSession> DesktopFixture::OpenDesktop(const fs::path& logFolder) {
    return std::make_unique<XDesktop>(logFolder);
}

// A cast to a reference has no null result: if the session is not an XDesktop it throws
// std::bad_cast, which ends the test.
const XDesktop& DesktopFixture::Desktop() const { return dynamic_cast<const XDesktop&>(*desktop_); }

void DesktopFixture::TearDown() {
    // The program first, then the display it is on.
    program_.reset();
    desktop_.reset();
}

bool DesktopFixture::Step(const std::string& name, const std::function<void()>& body) {
    ++step_;
    // Pads to two digits so that the pictures sort in step order: step 2 named "paste-link" gives
    // "02-paste-link".
    const std::string label = (step_ < 10 ? "0" : "") + std::to_string(step_) + "-" + name;
    label_ = label;
    {
        SCOPED_TRACE("step " + label);
        // A failed ASSERT inside the body returns from the body only, and control comes back here.
        // That is why the outcome is read from HasFailure and handed to the caller as a bool.
        body();
    }
    // HasFailure looks at the whole test so far and includes EXPECT failures, so a failure
    // recorded before this step also marks it as failed.
    const bool failed = HasFailure();
    const fs::path shot = artifacts_ / (label + (failed ? "-FAILED.png" : ".png"));
    const bool shotTaken = desktop_->Screenshot(shot);
    if (failed) {
        ADD_FAILURE() << "step " << label << " failed; "
                      << (shotTaken ? "its screenshot: " + shot.string() : "no screenshot could be taken")
                      << " (the program's output is in " << (artifacts_ / "ardelon.log").string() << ")";
    } else {
        EXPECT_TRUE(shotTaken) << "no screenshot of step " << label;
    }
    return !failed;
}

void DesktopFixture::StartWindowManager() {
    XDesktop& x = dynamic_cast<XDesktop&>(*desktop_);
    ASSERT_TRUE(x.StartWindowManager(artifacts_)) << x.Problem();
}

// The assertions here leave only this function. A caller that goes on within the same step must
// check HasFatalFailure first, or it would work with an unset window_ and geometry_.
void DesktopFixture::StartProgram(const fs::path& program, int scale) {
    scale_ = scale;
    fs::create_directories(home_.path() / "Desktop");  // where the folder browser starts
    // The XDG base directory specification wants a runtime folder that only its owner can enter,
    // hence the mode 0700 set below.
    const fs::path runtime = home_.path() / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);

    SpawnOptions options;
    options.output = artifacts_ / "ardelon.log";
    options.environment = desktop_->DisplayEnvironment();
    const std::pair<std::string, std::optional<std::string>> settings[] = {
        {"QT_QPA_PLATFORM", desktop_->QtPlatform()},
        {"QT_SCREEN_SCALE_FACTORS", std::nullopt},
        {"QT_FONT_DPI", std::nullopt},
        {"QT_SCALE_FACTOR", scale > 1 ? std::optional<std::string>(std::to_string(scale)) : std::nullopt},
        {"HOME", home_.str()},
        {"XDG_CONFIG_HOME", (home_.path() / ".config").string()},
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"LC_ALL", "C.UTF-8"},
        // The loopback server is reached directly.
        {"http_proxy", std::nullopt},
        {"https_proxy", std::nullopt},
        {"all_proxy", std::nullopt},
        {"HTTP_PROXY", std::nullopt},
        {"HTTPS_PROXY", std::nullopt},
        {"ALL_PROXY", std::nullopt},
    };
    options.environment.insert(options.environment.end(), std::begin(settings), std::end(settings));
    program_ = std::make_unique<Subprocess>(std::vector<std::string>{program.string()}, options);
    ASSERT_TRUE(program_->Started()) << "could not start " << program;

    const std::optional<std::string> window = desktop_->WaitForWindow(kMainTitle);
    ASSERT_TRUE(window.has_value()) << "no window titled " << kMainTitle << " appeared";
    window_ = *window;
    const std::optional<WindowGeometry> geometry = desktop_->Geometry(window_);
    ASSERT_TRUE(geometry.has_value());
    // A record of the geometry at the start. The size checks and CoverAndUncover use it as it is;
    // Centre falls back on it only when the current client area cannot be had.
    geometry_ = *geometry;
    focus_ = kUrlBox;  // where the keyboard focus starts
    // Mapped is not yet painted: what the log shows now is what later changes are told from.
    WaitForQuietLog();
}

void DesktopFixture::ExpectFixedCentredWindow() {
    // Qt centres in its own (unscaled) pixels, with integer division.
    const int width = kWindowWidth * scale_;
    const int height = kWindowHeight * scale_;
    EXPECT_EQ(geometry_.width, width);
    EXPECT_EQ(geometry_.height, height);
    // Dividing before scaling matters when the remainder is odd. On a screen 1280 wide at scale 2,
    // (640 - 331) / 2 is 154, so x is 308, while centring in real pixels would give 309.
    EXPECT_EQ(geometry_.x, (DesktopSession::kScreenWidth / scale_ - kWindowWidth) / 2 * scale_);
    EXPECT_EQ(geometry_.y, (DesktopSession::kScreenHeight / scale_ - kWindowHeight) / 2 * scale_);
    // Not resizable: the window asks for one size only.
    const std::optional<SizeLimits> limits = Desktop().Limits(window_);
    ASSERT_TRUE(limits.has_value()) << "the window gives no size limits";
    EXPECT_EQ(limits->minWidth, width);
    EXPECT_EQ(limits->minHeight, height);
    EXPECT_EQ(limits->maxWidth, width);
    EXPECT_EQ(limits->maxHeight, height);
}

std::pair<int, int> DesktopFixture::Centre(int control) const {
    // The control number is used directly as an index into the form's specification, so it must be
    // one of the form's controls.
    const platform::ControlSpec& c = MainWindowSpec().controls[control];
    // Where the window is now: a window manager frames it, and so moves its
    // client area, some time after it first shows.
    const WindowGeometry client = desktop_->ClientArea(window_).value_or(geometry_);
    // The specification is in unscaled pixels relative to the client area. The half width is cut
    // to a whole number before scaling: a width of 75 at scale 2 adds 74.
    return {client.x + scale_ * (c.left + c.width / 2), client.y + scale_ * (c.top + c.height / 2)};
}

std::string DesktopFixture::ShownLog() const {
    const platform::ControlSpec& log = MainWindowSpec().controls[kLogLabel];
    // These coordinates are relative to the window, unlike the screen coordinates that Centre
    // returns, so moving the window does not affect them.
    return desktop_->Pixels(window_, scale_ * log.left, scale_ * log.top, scale_ * log.width, scale_ * log.height);
}

void DesktopFixture::Snapshot(const std::string& what) const {
    // Uses the label of the running step, so it belongs inside a Step body: "offered" in step 5
    // gives "05-download-new-offered.png". A missing picture fails the test but does not stop the
    // step.
    EXPECT_TRUE(desktop_->Screenshot(artifacts_ / (label_ + "-" + what + ".png"))) << "no screenshot of " << what;
}

bool DesktopFixture::ShootWindow(const std::string& name) const {
    return desktop_->WindowShot(window_, artifacts_ / name);
}

bool DesktopFixture::FocusMainWindow() const { return desktop_->Focus(window_); }

void DesktopFixture::Press(int control) {
    // The mouse way returns without touching focus_. Switching hands_ to Keyboard after mouse
    // presses would therefore count Tabs from a control that may no longer have the focus.
    if (hands_ == Hands::Mouse) {
        const auto [x, y] = Centre(control);
        ASSERT_TRUE(desktop_->Click(x, y));
        return;
    }
    const int from = RingIndex(focus_);
    const int to = RingIndex(control);
    ASSERT_GE(to, 0) << "control " << control << " is not reached with Tab";
    std::vector<std::string> keys;
    // Walks forward only and wraps at the end. From the browse button (3) to the download button
    // (1) it passes 0 and then 1, which makes two Tabs.
    for (int i = from; i != to; i = (i + 1) % static_cast<int>(kTabRing.size())) keys.push_back("Tab");
    // The link box is a text field, where a space would be typed into the link instead of pressing
    // anything.
    if (control != kUrlBox) keys.push_back("space");
    ASSERT_TRUE(FocusMainWindow());
    // Empty when the link box is wanted and already has the focus.
    if (!keys.empty()) {
        ASSERT_TRUE(desktop_->Keys(keys));
    }
    focus_ = control;
}

void DesktopFixture::PasteLink(const std::string& link) {
    // Must be taken before the paste, since the analysis is recognised only by the log looking
    // different from this picture.
    const std::string before = ShownLog();
    ASSERT_TRUE(ShowsSomething(before)) << "the log cannot be seen";
    PasteLinkUntil(link, [&] {
        const std::string now = ShownLog();
        // A blank log also differs from the earlier picture, so it must show something as well
        // before the change counts.
        return ShowsSomething(now) && now != before;
    });
}

void DesktopFixture::PasteLinkUntil(const std::string& link, const std::function<bool()>& taken) {
    // Held until the function returns: on X11 the clipboard's owner hands over the text when
    // another program asks for it, so it must still be there when ctrl+v arrives.
    const std::unique_ptr<Subprocess> clipboard = desktop_->OfferClipboard(link);
    ASSERT_NE(clipboard, nullptr) << "the clipboard did not take the link";
    Press(kUrlBox);  // the mouse clicks into it; the keyboard tabs there
    ASSERT_TRUE(FocusMainWindow());
    ASSERT_TRUE(desktop_->Keys({"ctrl+a", "ctrl+v"}));
    ASSERT_TRUE(DesktopSession::PollUntil(taken)) << "nothing came of the pasted link";
}

void DesktopFixture::CoverAndUncover() {
    auto shown = [this] { return desktop_->Pixels(window_, 0, 0, geometry_.width, geometry_.height); };
    const std::string before = shown();
    ASSERT_TRUE(ShowsSomething(before)) << "the window cannot be seen";
    {
        // The inner block limits the life of this handle. The covering window is meant to go when
        // the block ends, and the wait below confirms it before the pixels are compared.
        const std::unique_ptr<Subprocess> cover = Desktop().Cover(geometry_);
        ASSERT_NE(cover, nullptr) << "no window could be put over the main window";
        Snapshot("covered");
    }
    ASSERT_TRUE(desktop_->WaitUntilGone("xlogo")) << "the covering window stayed";
    // A hang guard, not a speed check: the window must paint itself again.
    EXPECT_TRUE(DesktopSession::PollUntil([&] { return shown() == before; }, std::chrono::seconds(10)))
        << "the main window did not paint the place the other window had covered";
}

void DesktopFixture::ChooseFolder(const fs::path& folder) {
    Press(kBrowseButton);
    AnswerFolderBrowser(folder);
}

void DesktopFixture::AnswerFolderBrowser(const fs::path& folder) {
    const std::optional<std::string> dialog = desktop_->WaitForWindow(kFolderBrowserTitle);
    ASSERT_TRUE(dialog.has_value()) << "the folder browser did not open";
    // Focus is given explicitly because on a display without a window manager nothing else need
    // direct the typed keys to the dialog.
    ASSERT_TRUE(desktop_->Focus(*dialog));
    ASSERT_TRUE(desktop_->Type(folder.string())) << "the folder path must be plain ASCII: " << folder;
    Snapshot("typed");
    ASSERT_TRUE(desktop_->Keys({"Return"}));
    ASSERT_TRUE(desktop_->WaitUntilGone(kFolderBrowserTitle)) << "the folder browser did not close";
}

void DesktopFixture::NameNewFolder(const std::string& name) {
    const std::optional<std::string> dialog = desktop_->WaitForWindow(kNewFolderTitle);
    ASSERT_TRUE(dialog.has_value()) << "the new-folder dialog did not open";
    ASSERT_TRUE(desktop_->Focus(*dialog));
    Snapshot("offered");
    // Selects the offered name so that typing replaces it rather than adding to it.
    ASSERT_TRUE(desktop_->Keys({"ctrl+a"}));
    ASSERT_TRUE(desktop_->Type(name));
    Snapshot("typed");
    ASSERT_TRUE(desktop_->Keys({"Return"}));
    ASSERT_TRUE(desktop_->WaitUntilGone(kNewFolderTitle)) << "the new-folder dialog did not close";
}

void DesktopFixture::WaitForQuietLog() {
    std::string last;
    int same = 0;
    ASSERT_TRUE(DesktopSession::PollUntil([&] {
        const std::string now = ShownLog();
        // Counts looks equal to the one before; a change or a blank log sets it back to 0. The
        // first look has nothing to match, so success takes at least four equal looks in a row.
        same = ShowsSomething(now) && now == last ? same + 1 : 0;
        last = now;
        return same >= 3;
    })) << "the log kept changing";
}

void DesktopFixture::CloseWithEsc() {
    ASSERT_TRUE(FocusMainWindow());
    ASSERT_TRUE(desktop_->Keys({"Escape"}));
    ExpectExitWithStatusZero();
}

void DesktopFixture::CloseFromTheWindowSystem() {
    ASSERT_TRUE(Desktop().AskToClose(window_));
    ExpectExitWithStatusZero();
}

void DesktopFixture::ExpectExitWithStatusZero() {
    // A hang guard, not a speed check: closing must end the program, whatever runs.
    const std::optional<int> status = program_->WaitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "the program was still running 10 s after it was closed";
    EXPECT_EQ(*status, 0);
}

void DesktopFixture::ExpectPictures(const fs::path& folder, int count) {
    auto arrived = [&] {
        for (int i = 1; i <= count; ++i) {
            if (ReadFileBytes(folder / (std::to_string(i) + ".jpg")) != PictureBytes(i)) return false;
        }
        return true;
    };
    // The poll only tells that the set is incomplete. The loop then checks file by file, so the
    // report names each one that is missing or differs.
    if (!DesktopSession::PollUntil(arrived)) {
        for (int i = 1; i <= count; ++i) {
            const fs::path file = folder / (std::to_string(i) + ".jpg");
            const std::string bytes = ReadFileBytes(file);
            EXPECT_TRUE(bytes == PictureBytes(i))
                << file
                << (fs::exists(file) ? " holds other bytes (" + std::to_string(bytes.size()) + ")" : " is missing");
        }
    }
    // Looks only at the next number: with a count of 3, 4.jpg must not exist. It is checked once,
    // after the wait for the expected files.
    EXPECT_FALSE(fs::exists(folder / (std::to_string(count + 1) + ".jpg")));
}

}  // namespace ardelon::test

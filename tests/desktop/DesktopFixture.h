// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/XDesktop.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"

namespace ardelon::test {

// How the person at the desktop works the main window's buttons.
enum class Hands {
    Mouse,     // clicks each control
    Keyboard,  // moves there with Tab and presses space
};

// The built program as a separate process on a private desktop (X11 unless a
// test opens another), worked from outside as a person would. A test is a row of named steps; each step
// leaves a screenshot NN-name.png in the case's folder under the build
// folder, and a step that fails says so and stops the test.
class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The desktop the test runs on; logs go to `logFolder`.
    virtual std::unique_ptr<DesktopSession> OpenDesktop(const std::filesystem::path& logFolder);

    // Runs `body` as the next step, then takes its screenshot. False when
    // anything in it failed; the caller then stops.
    bool Step(const std::string& name, const std::function<void()>& body);

    // Puts a window manager (openbox) on the X display; call before StartProgram.
    void StartWindowManager();
    // Starts `program` on the display with Qt's scale factor `scale` and
    // waits for its main window.
    void StartProgram(const std::filesystem::path& program, int scale = 1);
    // The window's size, place and size limits as the window system sees them (X11).
    void ExpectFixedCentredWindow();
    // Pastes `link` into the link box (select all, paste) and waits until the
    // log shows the analysis.
    void PasteLink(const std::string& link);
    // The same paste; waits until `taken` holds instead of the log.
    void PasteLinkUntil(const std::string& link, const std::function<bool()>& taken);
    // Puts another window over the main window and takes it away again: the
    // main window must show what it showed before (X11).
    void CoverAndUncover();
    // Presses a button of the form (an index of MainForm.h's Control).
    void Press(int control);
    // Presses the browse button, types `folder` into the folder browser and confirms.
    void ChooseFolder(const std::filesystem::path& folder);
    // The same in a folder browser that is opening: types `folder` and confirms.
    void AnswerFolderBrowser(const std::filesystem::path& folder);
    // Answers the new-folder dialog with `name` (typed over the offered one).
    void NameNewFolder(const std::string& name);
    // Waits until the log has stopped changing.
    void WaitForQuietLog();
    // Esc in the main window: the process must end with status 0.
    void CloseWithEsc();
    // The window system asks the main window to close: the same end (X11).
    void CloseFromTheWindowSystem();

    // Waits until 1.jpg ... `count`.jpg in `folder` hold exactly the served
    // bytes of PictureBytes(1 ... count), and nothing more is numbered.
    void ExpectPictures(const std::filesystem::path& folder, int count);

    // A screenshot within the current step: NN-name-`what`.png.
    void Snapshot(const std::string& what) const;
    // A picture of the main window alone, `name` in the case's folder.
    bool ShootWindow(const std::string& name) const;

    const std::filesystem::path& Artifacts() const { return artifacts_; }
    const DesktopSession& Session() const { return *desktop_; }
    // The X desktop, for what only X11 offers; a test on another desktop fails here.
    const XDesktop& Desktop() const;
    // The main window's id on the desktop, once StartProgram has found it.
    const std::string& MainWindowId() const { return window_; }
    Hands hands_ = Hands::Mouse;

private:
    // The centre of a control on the screen.
    std::pair<int, int> Centre(int control) const;
    // The log label's pixels.
    std::string ShownLog() const;
    bool FocusMainWindow() const;
    void ExpectExitWithStatusZero();

    std::filesystem::path artifacts_;
    TempDir home_;  // the program's home: no settings of the developer read or written
    std::unique_ptr<DesktopSession> desktop_;
    std::unique_ptr<Subprocess> program_;
    std::string window_;
    WindowGeometry geometry_;
    int scale_ = 1;
    int focus_ = 0;  // the control that has the keyboard focus (Hands::Keyboard)
    int step_ = 0;
    std::string label_;  // of the current step
};

}  // namespace ardelon::test

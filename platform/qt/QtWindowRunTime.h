// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/TwoEndedText.h"
#include "platform/qt/WaitingWindow.h"
#include "platform/qt/WindowThreadQueue.h"
#include "platform/runtime/WindowForm.h"
#include "platform/runtime/WindowRunTime.h"

namespace ardelon::platform {

// The window run time on Qt Widgets. Construct it on the thread that runs the
// QApplication: that thread is the window thread.
//
// Control texts live in a copy under a mutex that the window keeps current
// (the user's edits land in it before their handler runs), so any thread
// reads a whole text without waiting for the window thread. Writes update the
// copy at once and reach the widget on the window thread; a worker's writes
// are coalesced, so that the widget shows them at most once a frame.
class QtWindowRunTime : public WindowRunTime {
public:
    QtWindowRunTime();  // makes the program's folder the current directory
    ~QtWindowRunTime() override;

    // Builds the main window from `form`, centred on the screen, shows it and
    // raises the created event.
    void CreateMainWindow(const WindowSpec& form, WindowEvents& events);

    // The message loop; returns once the main window is closed.
    int Run();

    // What EndProgram runs first: the program's exit clean-up.
    void SetExitCleanUp(std::function<void()> cleanUp) { exitCleanUp_ = std::move(cleanUp); }
    // The exit clean-up, then the process ends with status 0 at once. After
    // Run(), and straight away when the window is closed while a transfer
    // keeps the window thread waiting.
    [[noreturn]] void EndProgram();

    QWidget* MainWindow() const { return window_; }
    // Threads started by StartThread that have not finished yet.
    int RunningThreads() const { return runningThreads_.load(); }

    Text ControlText(int control) override;
    void SetControlText(int control, const Text& text) override;
    void AddToControlText(int control, TextEnd end, const Text& piece) override;
    void ShowMessage(const Text& text, const Text& title, int style) override;
    std::optional<Text> BrowseForFolder(const Text& title) override;
    TextAnswer AskForText(const Text& prompt, const Text& title, const Text& initial, Text& value) override;
    void StartThread(std::function<void()> body) override;

private:
    bool OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }
    // The pending-events handler: on the window thread, handles the window
    // events that are pending, running their handlers.
    void ProcessPendingEvents();
    // After the copy of `control` changed: show it now on the window thread,
    // or once at the next turn of the window thread's loop.
    void TextStored(int control);
    // A worker's write reaching the window thread: shown now, or when the
    // current frame is over.
    void ShowWhenDue(int control);
    void ShowDueTexts();
    void ShowStoredText(int control);
    void ShowMessageHere(const Text& text, const Text& title, int style, std::function<void()> closed);
    std::optional<Text> BrowseHere(const Text& title);

    std::thread::id windowThread_;
    std::function<void()> exitCleanUp_;
    WaitingWindow waiting_{[this] { EndProgram(); }};
    WindowThreadQueue queue_;
    QPointer<QWidget> window_;
    std::vector<QWidget*> controls_;
    std::vector<ControlKind> kinds_;
    std::vector<QString> shown_;  // window thread: the text each widget shows
    WindowEvents* events_ = nullptr;

    // What changed in a control's text since its widget last showed it: the
    // whole text, or the pieces added, in order.
    struct Unshown {
        bool replaced = false;
        std::vector<std::pair<TextEnd, Text>> pieces;
        std::size_t pieceBytes = 0;
    };
    static constexpr std::size_t kMaxUnshownBytes = 1 << 20;

    std::mutex textsMutex_;
    std::vector<TwoEndedText> texts_;  // the current text of each control
    std::vector<Unshown> unshown_;
    std::vector<bool> showPending_;  // a coalesced update is on its way
    // Window thread only: the pace of workers' updates, and the controls whose
    // text waits for the end of the frame.
    static constexpr int kFrameMs = 16;
    QTimer frameTimer_;
    std::vector<bool> showDue_;
    std::atomic<int> runningThreads_{0};
};

}  // namespace ardelon::platform

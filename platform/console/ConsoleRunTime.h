// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "common/TwoEndedText.h"
#include "platform/runtime/WindowForm.h"
#include "platform/runtime/WindowRunTime.h"

namespace ardelon::platform {

// A window run time without a window, for a terminal front end. The controls
// of the form are plain texts; the thread that constructs it plays the window
// thread.
//
// - Replacing the text of an edit box raises its content-changed event at
//   once, on the calling thread, so setting the link box runs its handler
//   before the call returns.
// - There are no pending events: it installs no pending-events handler.
// - A message box is one line on standard error, "title: text" in UTF-8.
// - The folder browser has nothing to browse and yields the empty text.
// - The input dialog answers with the text given to SetAnswer, or, without
//   one, acts as if Cancel were pressed.
// - Threads are kept, so that the front end can wait for them to end.
class ConsoleRunTime : public WindowRunTime {
public:
    // What a change of a control's text did: its text replaced by `text`, or
    // `text` put in front of it or after it.
    enum class TextChange { Replaced, AddedInFront, AddedAtEnd };
    // Called after every change of a control's text, in the order of the
    // changes, on the thread that made it; `text` is only valid during the
    // call. It runs while the texts are locked: it must not call back into
    // the run time.
    using TextObserver = std::function<void(int control, TextChange change, std::string_view text)>;

    ConsoleRunTime();
    ~ConsoleRunTime() override;  // waits for the threads that are still running
    ConsoleRunTime(const ConsoleRunTime&) = delete;
    ConsoleRunTime& operator=(const ConsoleRunTime&) = delete;

    // Takes the controls and their first texts from `form` and raises the
    // created event. `events` must outlive the run time's use of it.
    void CreateMainWindow(const WindowSpec& form, WindowEvents& events);

    // Set before CreateMainWindow; not while threads run.
    void SetTextObserver(TextObserver observer);
    // What the input dialog answers from now on; nothing means Cancel.
    void SetAnswer(std::optional<Text> answer);

    // Raises the clicked event of `control` on the calling thread, as a click
    // would on the window thread.
    void Click(int control);

    // Waits until every thread started so far has ended.
    void JoinThreads();

    Text ControlText(int control) override;
    void SetControlText(int control, const Text& text) override;
    void AddToControlText(int control, TextEnd end, const Text& piece) override;
    void ShowMessage(const Text& text, const Text& title, int style) override;
    Text BrowseForFolder(const Text& title) override;
    bool AskForText(const Text& prompt, const Text& title, const Text& initial, Text& value) override;
    void StartThread(std::function<void()> body) override;

private:
    // Changes the text under the lock and tells the observer; true when
    // `control` exists.
    bool Change(int control, TextChange change, std::string_view text);
    // The content-changed event of an edit box, after its text was replaced.
    void RaiseTextChanged(int control);

    WindowEvents* events_ = nullptr;
    TextObserver observer_;

    std::mutex textsMutex_;
    std::vector<TwoEndedText> texts_;
    std::vector<ControlKind> kinds_;

    std::mutex answerMutex_;
    std::optional<Text> answer_;

    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

}  // namespace ardelon::platform

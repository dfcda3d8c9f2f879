// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include "common/Types.h"

namespace ardelon::platform {

// Where AddToControlText puts its piece.
enum class TextEnd { Front, Back };

// How the input dialog ended.
enum class TextAnswer { Confirmed, Cancelled, OutsideCodePage };

// What the program's handlers need of a window run time. A desktop (Qt), a
// console front end and tests each supply their own.
//
// Threads: the "window thread" is the thread that runs the event loop and the
// handlers. Calls marked "any thread" may come from worker threads too; a
// run time never lets the window thread wait for a worker.
//
// Pending events: code that waits on the window thread without a run time at
// hand (the page request) gives the window its turns through
// platform/runtime/PendingEvents.h; a run time with a window installs the handlers
// there.
// Message-box styles, by their Windows style numbers.
enum MessageStyle : int {
    kNoIcon = 0,
    kWarningIcon = 48,
};

class WindowRunTime {
public:
    virtual ~WindowRunTime() = default;

    // Any thread. The whole text of a control (by its index in the form) as it
    // is at this moment.
    virtual Text ControlText(int control) = 0;

    // Any thread. Replaces the whole text; the next read from any thread sees
    // it. Replacing the text of an edit box raises its content-changed event.
    virtual void SetControlText(int control, const Text& text) = 0;

    // Any thread. Puts `piece` in front of the control's text (Front) or after
    // it (Back) as one step: no other write to the control comes in between,
    // and the next read from any thread sees it. Takes time for the piece, not
    // for the whole text, so a log that grows by a line per picture costs the
    // same per line however long it is. Adding to an edit box raises its
    // content-changed event.
    virtual void AddToControlText(int control, TextEnd end, const Text& piece) = 0;

    // Any thread. A message box with an OK button; returns when it is closed.
    // `style` 48 shows a warning icon, 0 none. Shown from a worker it blocks
    // only that worker: the main window stays usable.
    virtual void ShowMessage(const Text& text, const Text& title, int style) = 0;

    // Any thread. The folder browser: folders only, a field in which a path can
    // be typed, starting at the desktop; the main window is disabled while it
    // is open. Yields the chosen folder's full path, or the empty text when
    // cancelled; nothing when the path holds a character that code page 936
    // lacks, since no program text names that folder.
    virtual std::optional<Text> BrowseForFolder(const Text& title) = 0;

    // Window thread. A modal input dialog whose text field starts with
    // `initial`, shown selected. On OK the entered text replaces `value`; on
    // Cancel, or OK on a text with a character that code page 936 lacks,
    // `value` is kept.
    virtual TextAnswer AskForText(const Text& prompt, const Text& title, const Text& initial, Text& value) = 0;

    // Any thread. Runs `body` on a new thread that nobody waits for.
    virtual void StartThread(std::function<void()> body) = 0;
};

// Events that a window run time raises on the window thread.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void WindowCreated() = 0;
    virtual void ButtonClicked(int control) = 0;
    virtual void TextChanged(int control) = 0;
};

}  // namespace ardelon::platform

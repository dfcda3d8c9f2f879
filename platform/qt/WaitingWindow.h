// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

namespace ardelon::platform {

// The window while the window thread waits inside a transfer. KeepAlive()
// lets it repaint, run its timers and take the workers' hand-overs, so the
// desktop never sees it hang; Esc or closing the main window end the program
// there and then. Every other input (keys, clicks, paste), and every handler
// call that something would make meanwhile, is held and let go in its order at
// the next ordinary event processing: a fixed point of the request, or the
// message loop once the request is over.
class WaitingWindow : public QObject {
public:
    // `endProgram` does not return.
    explicit WaitingWindow(std::function<void()> endProgram);

    // Watches its closing from now on: a close that came at a fixed point of
    // a transfer ends the program at the next turn of the wait.
    void SetMainWindow(QWidget* window);

    // One turn of the window's events while a transfer waits.
    void KeepAlive();

    // Input for `window` (a worker's message box) is never held: it belongs
    // to the worker, which waits for it, and runs no handler of the window.
    void LetThrough(QWidget* window);

    // Runs `work` now, or when the wait is over if KeepAlive() is running.
    void RunOrHold(std::function<void()> work);
    // Lets go of what was held: handler calls run, input is posted again.
    void Release();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool ForMainWindow(QObject* receiver) const;
    bool ForLetThrough(QObject* receiver);
    bool EndsTheProgram(QObject* receiver, QEvent* event) const;

    std::function<void()> endProgram_;
    QPointer<QWidget> mainWindow_;
    bool waiting_ = false;
    bool closed_ = false;  // the main window was closed
    std::deque<std::function<void()>> held_;
    std::vector<QPointer<QWidget>> letThrough_;  // closed ones drop out as they are met
    // Lets go of held work once the message loop runs again, when the request
    // left without a fixed point.
    QTimer releaseTimer_;
};

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#include "platform/qt/WaitingWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <memory>

namespace ardelon::platform {
namespace {

// Held work on its way back: posted, so that it keeps its place among the
// input events posted with it.
class HeldWork : public QEvent {
public:
    static QEvent::Type Kind() {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    explicit HeldWork(std::function<void()> work) : QEvent(Kind()), work(std::move(work)) {}
    std::function<void()> work;
};

// Input that would reach a widget and could run a handler (a typed key, a
// click, a paste, a dropped text), or that a widget acts on by itself.
bool IsUserInput(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return true;
        case QEvent::MouseMove:
            // A move with no button down only hovers; one that drags belongs
            // to a held press.
            return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
        case QEvent::Close:
            // The window system's close of another window (a message box).
            return event->spontaneous();
        default:
            return false;
    }
}

bool IsPlainEscape(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

WaitingWindow::WaitingWindow(std::function<void()> endProgram) : endProgram_(std::move(endProgram)) {
    releaseTimer_.setSingleShot(true);
    QObject::connect(&releaseTimer_, &QTimer::timeout, this, [this] {
        if (!waiting_) Release();
    });
}

void WaitingWindow::SetMainWindow(QWidget* window) {
    mainWindow_ = window;
    window->installEventFilter(this);
}

void WaitingWindow::KeepAlive() {
    // Closed while the handlers ran at a fixed point: the message loop ends
    // only when the request is over, and the request must not keep the
    // program alive.
    if (closed_) endProgram_();
    if (waiting_) return;
    waiting_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
    waiting_ = false;
    // Should the request leave without processing events, the message loop
    // lets go of what was held.
    if (!held_.empty()) releaseTimer_.start(0);
}

void WaitingWindow::RunOrHold(std::function<void()> work) {
    if (!waiting_) {
        work();
        return;
    }
    held_.push_back([this, work = std::move(work)] { QCoreApplication::postEvent(this, new HeldWork(work)); });
}

void WaitingWindow::Release() {
    std::deque<std::function<void()>> held;
    held.swap(held_);
    for (const std::function<void()>& repost : held) repost();
}

bool WaitingWindow::event(QEvent* event) {
    if (event->type() != HeldWork::Kind()) return QObject::event(event);
    // Back in an ordinary event processing it runs; caught by another wait
    // first, it is held again.
    RunOrHold(std::move(static_cast<HeldWork*>(event)->work));
    return true;
}

bool WaitingWindow::eventFilter(QObject* receiver, QEvent* event) {
    if (!waiting_) {
        if (event->type() == QEvent::Close && receiver == mainWindow_) closed_ = true;
        return false;
    }
    if (EndsTheProgram(receiver, event)) endProgram_();
    if (ForLetThrough(receiver)) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // No widget takes a key as a shortcut now: accepted here, it comes as
        // a key press, which is held.
        event->accept();
        return true;
    }
    if (!IsUserInput(event)) return false;
    // Posted again when the wait is over; caught again while another wait
    // runs, it keeps its turn.
    held_.push_back([receiver = QPointer<QObject>(receiver), copy = std::shared_ptr<QEvent>(event->clone())] {
        if (receiver) QCoreApplication::postEvent(receiver, copy->clone());
    });
    return true;
}

void WaitingWindow::LetThrough(QWidget* window) { letThrough_.emplace_back(window); }

bool WaitingWindow::ForLetThrough(QObject* receiver) {
    std::erase_if(letThrough_, [](const QPointer<QWidget>& window) { return window.isNull(); });
    if (letThrough_.empty() || !receiver) return false;
    // A widget of the window, or the window system's window under it.
    const QWidget* window = receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window() : nullptr;
    for (const QPointer<QWidget>& through : letThrough_) {
        if (through == window || through->windowHandle() == receiver) return true;
    }
    return false;
}

bool WaitingWindow::ForMainWindow(QObject* receiver) const {
    if (!mainWindow_) return false;
    for (QObject* object = receiver; object; object = object->parent()) {
        if (object == mainWindow_ || object == mainWindow_->windowHandle()) return true;
        // A window of its own (a message box, a dialog) is not the main window.
        if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) return false;
        if (object->isWindowType()) return false;
    }
    return false;
}

bool WaitingWindow::EndsTheProgram(QObject* receiver, QEvent* event) const {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            return IsPlainEscape(static_cast<QKeyEvent*>(event)) && ForMainWindow(receiver);
        case QEvent::Close:
            return mainWindow_ && (receiver == mainWindow_ || receiver == mainWindow_->windowHandle());
        default:
            return false;
    }
}

}  // namespace ardelon::platform

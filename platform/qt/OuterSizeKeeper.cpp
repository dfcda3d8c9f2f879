// SPDX-License-Identifier: MIT
#include "platform/qt/OuterSizeKeeper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ARDELON_HAVE_XCB 1
#endif

namespace ardelon::platform {

QSize ClientSizeFor(QSize outer, QSize least, QMargins frame) {
    return QSize(std::max(outer.width() - frame.left() - frame.right(), least.width()),
                 std::max(outer.height() - frame.top() - frame.bottom(), least.height()));
}

OuterSizeKeeper::OuterSizeKeeper(QWidget* window, QSize outer, QSize least)
    : QObject(window), window_(window), outer_(outer), least_(least) {
    window_->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

OuterSizeKeeper::~OuterSizeKeeper() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
}

void OuterSizeKeeper::Fit() {
    const QWindow* handle = window_->windowHandle();
    const QSize client = ClientSizeFor(outer_, least_, handle ? handle->frameMargins() : QMargins());
    if (window_->minimumSize() != client || window_->maximumSize() != client) window_->setFixedSize(client);
}

bool OuterSizeKeeper::eventFilter(QObject* watched, QEvent* event) {
    // Framing moves the client inside the frame; a new frame of other
    // margins moves it too.
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move)) Fit();
    return false;
}

bool OuterSizeKeeper::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef ARDELON_HAVE_XCB
    // The window manager announces the frame in _NET_FRAME_EXTENTS, a
    // property of our window. Qt reads the property after this filter has
    // seen the event, so the fit waits for the next turn of the loop.
    if (eventType != "xcb_generic_event_t" || !window_->windowHandle()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == window_->winId())
        QMetaObject::invokeMethod(
            this, [this] { Fit(); }, Qt::QueuedConnection);
#else
    (void)eventType;
    (void)message;
#endif
    return false;
}

}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QSize>

class QWidget;

namespace ardelon::platform {

// The client size that gives a window the outer size `outer` inside the frame
// `frame`, but never smaller than `least`, so that no control is cut off.
QSize ClientSizeFor(QSize outer, QSize least, QMargins frame);

// Keeps a fixed-size top-level window at its outer size, frame included.
// A window manager frames the window only after it is shown, and may change
// the frame later (another theme, no decorations): each time the frame may
// have changed (the window moved, or a property of it changed, such as
// _NET_FRAME_EXTENTS on X11), the client size is fitted to the frame now
// known. Owned by the window.
class OuterSizeKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    OuterSizeKeeper(QWidget* window, QSize outer, QSize least);
    ~OuterSizeKeeper() override;

    // Fits the client size to the frame known now.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget* window_;
    QSize outer_;
    QSize least_;
};

}  // namespace ardelon::platform

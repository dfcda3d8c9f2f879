// SPDX-License-Identifier: MIT
// The main window as the user first sees it, and the browse button.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/MainForm.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

using MainWindowTest = WindowFixture;

// One expected control. The name looks the widget up and kind picks the class it is cast to, so
// kind has to match the widget's real class: a qobject_cast to the wrong one yields null, which is
// then dereferenced.
struct ControlCase {
    const char* name;
    const char* kind;  // "edit", "button", "label"
    QRect geometry;
    // Line breaks are a bare LF here, since this is compared with the widget's text and not with
    // the program's CR LF copy.
    const char* text;  // as shown (UTF-8)
    bool enabled;
    // True only for exactly Qt::StrongFocus; a control that takes focus by click alone counts as
    // false.
    bool tabStop;
};

// Positions are relative to the window's client area. The link box ends at 8 + 320 = 328, the
// right edge that the window size test relies on.
const ControlCase kControls[] = {
    {"编辑框_url输入框", "edit", {8, 8, 320, 24}, "这里放入Korvale的链接-系统会自动识别", true, true},
    {"按钮_下载", "button", {143, 40, 176, 28}, "一键下载到指定位置", true, true},
    {"按钮_下载新", "button", {143, 84, 176, 37}, "下载到指定并新建文件夹存储", true, true},
    {"按钮_下载新1", "button", {143, 136, 176, 37}, "存至根目录(暂停使用)", false, false},
    {"标签_执行记录", "label", {9, 38, 120, 139}, "-执行记录-\n有事情联系我\nUPTovik\nQQ：10001", true, false},
    {"编辑框_当前地址", "edit", {8, 184, 240, 24}, "点击浏览选择存放位置", false, false},
    {"按钮_浏览", "button", {257, 184, 64, 24}, "浏览", true, true},
};

TEST_F(MainWindowTest, EveryControlHasItsPlaceTextAndState) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = Control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry);
        // Qt reports a child as visible only while its ancestors are shown too, so the window must
        // already be up when this test starts.
        EXPECT_TRUE(widget->isVisible());
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        EXPECT_EQ(widget->focusPolicy() == Qt::StrongFocus, c.tabStop);
        QString shown;
        if (std::string(c.kind) == "edit") {
            shown = qobject_cast<QLineEdit*>(widget)->text();
        } else if (std::string(c.kind) == "button") {
            shown = qobject_cast<QPushButton*>(widget)->text();
        } else {
            shown = qobject_cast<QLabel*>(widget)->text();
        }
        EXPECT_EQ(shown.toStdString(), c.text);
    }
}

TEST_F(MainWindowTest, FolderBoxIsReadOnlyAndLabelShowsPlainLineBreaks) {
    auto* folder = Control<QLineEdit>("编辑框_当前地址");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isReadOnly());
    auto* log = Control<QLabel>("标签_执行记录");
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->text().contains(QLatin1Char('\r')));
    EXPECT_EQ(log->textFormat(), Qt::PlainText);
    EXPECT_TRUE(log->wordWrap());
    EXPECT_EQ(log->palette().color(QPalette::WindowText), QColor(0, 136, 255));
    // The program's own copy keeps CR LF between the lines.
    EXPECT_EQ(Log(),
              "-\xd6\xb4\xd0\xd0\xbc\xc7\xc2\xbc-\r\n\xd3\xd0\xca\xc2\xc7\xe9\xc1\xaa\xcf\xb5\xce\xd2\r\n"
              "UPTovik\r\nQQ\xa3\xba"
              "10001");
}

TEST_F(MainWindowTest, WindowIsFixedCentredAndCaptioned) {
    QWidget* window = runTime_->MainWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ardelon"));
    // A 16 x 16 picture that loads (an icon naming a missing resource is not "null").
    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(16, 16)));
    // Once the frame is known the outer size is 331 x 243, unless the frame
    // is so thick that the link box (right edge 328) would be cut off.
    QCoreApplication::processEvents();
    const QMargins frame = window->windowHandle()->frameMargins();
    // Side borders of 1 pixel give 330, so 331 wins; borders of 4 give 336 and the window grows to
    // that. The outer height stays 243 in both cases.
    EXPECT_EQ(window->frameGeometry().size(), QSize(std::max(331, 328 + frame.left() + frame.right()), 243));
    // Direct children only, because geometry() is relative to the parent and compares with the
    // window's rect only at that level.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(window->rect().contains(child->geometry())) << child->objectName().toStdString();
    }
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect screen = window->screen()->geometry();
    // Centring uses the nominal 331 x 243 even if a thick frame made the window wider. A 1920 x
    // 1080 screen gives (794, 418), as the integer division drops the halves.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint((screen.width() - 331) / 2, (screen.height() - 243) / 2));
}

TEST_F(MainWindowTest, EscapeClosesTheWindowAndEndsTheLoop) {
    QWidget* window = runTime_->MainWindow();
    // Queued before Run(), which blocks until the loop ends, so the key has to come from inside
    // the loop.
    QTimer::singleShot(50, window, [] {
        QWidget* focus = QApplication::focusWidget();
        // Focus may be missing where the platform does not activate windows, so the key falls back
        // to the active window, then to the first top-level one.
        QWidget* target = focus ? focus : QApplication::activeWindow();
        if (!target) target = QApplication::topLevelWidgets().value(0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    });
    // A watchdog, so a missing Esc binding fails instead of hanging.
    bool watchdogFired = false;
    // Quitting makes Run() return as Esc would; only the flag tells the two endings apart.
    QTimer::singleShot(10000, window, [&watchdogFired] {
        watchdogFired = true;
        QCoreApplication::quit();
    });
    window->activateWindow();
    Control<QLineEdit>("编辑框_url输入框")->setFocus();
    runTime_->Run();
    EXPECT_FALSE(watchdogFired);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, BrowseWithATypedPathFillsTheFolderBox) {
    TempDir dir;
    // The space and the non-ASCII characters check that the path survives the program's text
    // conversions and comes back as the same UTF-8.
    const std::string folder = dir.str() + "/相册 一";
    std::filesystem::create_directory(std::filesystem::u8path(folder));
    DialogScript script;
    // The answer is queued before the click because click() runs the button's handler before it
    // returns.
    script.Then(DialogScript::TypeFolder(folder));
    Control<QPushButton>("按钮_浏览")->click();
    EXPECT_EQ(script.Seen().at(0).kind, "folder");
    EXPECT_EQ(script.Seen().at(0).title, "选择文件夹");
    EXPECT_EQ(Control<QLineEdit>("编辑框_当前地址")->text().toStdString(), folder);
}

TEST_F(MainWindowTest, BrowseCancelledEmptiesTheFolderBox) {
    DialogScript script;
    script.Then(DialogScript::Cancel());
    Control<QPushButton>("按钮_浏览")->click();
    EXPECT_TRUE(script.Finished());
    // Qt treats a null and an empty QString as equal, so this passes for either.
    EXPECT_EQ(Control<QLineEdit>("编辑框_当前地址")->text(), QString());
    EXPECT_EQ(runTime_->ControlText(kFolderBox), "");
}

}  // namespace
}  // namespace ardelon::test

// SPDX-License-Identifier: MIT
#include "platform/qt/QtWindowRunTime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>

#include "platform/qt/OuterSizeKeeper.h"
#include "platform/runtime/PendingEvents.h"
#include "platform/system/FileStore.h"
#include "platform/system/StagedNames.h"
#include "platform/text/CodePage.h"

// The window icon is a resource of this static library; the linker keeps a
// static library's resources only when the program asks for them by name
// (and the name is global, so this cannot sit in a namespace).
static void LoadWindowResources() { Q_INIT_RESOURCE(ardelon); }

namespace ardelon::platform {
namespace {

QString ToQString(const Text& text) {
    const std::u16string units = Cp936ToUtf16(text);
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

Text FromQString(const QString& text) {
    return Utf16ToCp936(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

// `text` as a program text when code page 936 holds every character of it;
// otherwise nothing, where FromQString would put "?" in place of those
// characters and so name another folder or file.
std::optional<Text> ExactlyFromQString(const QString& text) {
    Text converted = FromQString(text);
    if (ToQString(converted) != text) return std::nullopt;
    return converted;
}

// The label joins lines with CR LF; the widget shows plain line breaks.
QString ForDisplay(const Text& text) {
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QColor ToQColor(const Colour& c) { return QColor(c.red, c.green, c.blue); }

// A plain-text label that lays out only the lines that can be seen. The run
// log grows by a line per picture and keeps its newest lines on top, so a
// stock label would lay out thousands of lines, nearly all clipped, on every
// repaint. The text is top-aligned, so lines below the label's height never
// move the ones above: drawing the first lines that fill it gives the same
// picture. The label's text itself stays complete.
class ClippedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        // QLabel's own text rectangle: the margin, and with a frame but no
        // indent set, half an "x" of indent on the aligned sides.
        QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        int indent = this->indent();
        if (indent < 0 && frameWidth() > 0) {
            indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
        }
        if (indent > 0) {
            if (alignment() & Qt::AlignLeft) area.setLeft(area.left() + indent);
            if (alignment() & Qt::AlignRight) area.setRight(area.right() - indent);
            if (alignment() & Qt::AlignTop) area.setTop(area.top() + indent);
            if (alignment() & Qt::AlignBottom) area.setBottom(area.bottom() - indent);
        }
        const QString all = text();
        // Every line takes at least one line of height, so one more than fit
        // covers the label even when the last one is cut off.
        const int lines = area.height() / std::max(1, fontMetrics().lineSpacing()) + 2;
        qsizetype end = -1;  // the line break after the last line drawn
        for (int n = 0; n < lines; ++n) {
            end = all.indexOf(QLatin1Char('\n'), end + 1);
            if (end < 0) break;
        }
        const QString shown = end < 0 ? all : all.left(end);
        const Qt::LayoutDirection direction = all.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        int flags = QStyle::visualAlignment(direction, alignment());
        if (wordWrap()) flags |= Qt::TextWordWrap;
        flags |= direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
        style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shown, foregroundRole());
    }
};

// The main window: closing it (also by Esc) ends the message loop, even
// while a worker's message box is still open.
class MainWindowWidget : public QWidget {
public:
    MainWindowWidget()
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        QCoreApplication::quit();
    }
};

QWidget* MakeControl(const ControlSpec& control, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::EditBox: {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(control.readOnly);
            QString style;
            if (control.border == Border::Single) style += QStringLiteral("border: 1px solid #808080;");
            if (control.hasBackground)
                style += QStringLiteral("background-color: %1;").arg(ToQColor(control.background).name());
            if (control.hasTextColour) style += QStringLiteral("color: %1;").arg(ToQColor(control.textColour).name());
            QString sheet = style.isEmpty() ? QString() : QStringLiteral("QLineEdit { %1 }").arg(style);
            // A disabled box still shows its text (the folder hint, the chosen
            // folder): dark grey, readable over a grey background.
            if (!control.enabled) sheet += QStringLiteral(" QLineEdit:disabled { color: #404040; }");
            if (!sheet.isEmpty()) edit->setStyleSheet(sheet);
            widget = edit;
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(parent);
            button->setAutoDefault(false);
            widget = button;
            break;
        }
        case ControlKind::Label: {
            auto* label = new ClippedLabel(parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            if (control.border == Border::Single) {
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
                label->setLineWidth(1);
            }
            if (control.hasTextColour) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, ToQColor(control.textColour));
                label->setPalette(palette);
            }
            widget = label;
            break;
        }
    }
    widget->setObjectName(QString::fromUtf8(Cp936ToUtf8(control.name)));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    widget->setEnabled(control.enabled);
    widget->setFocusPolicy(control.tabStop && control.enabled ? Qt::StrongFocus : Qt::NoFocus);
    return widget;
}

// A control's text as its widget shows it.
QString Displayed(ControlKind kind, const Text& text) {
    return kind == ControlKind::Label ? ForDisplay(text) : ToQString(text);
}

// Puts `piece` in front of or after the shown text `shown`, as Displayed
// would show the joined text: a CR LF that the join makes is one line break.
void AddShown(QString& shown, ControlKind kind, TextEnd end, const Text& piece) {
    QString added = Displayed(kind, piece);
    const bool label = kind == ControlKind::Label;
    if (end == TextEnd::Front) {
        if (label && added.endsWith(QLatin1Char('\r')) && shown.startsWith(QLatin1Char('\n'))) added.chop(1);
        shown.prepend(added);
    } else {
        if (label && shown.endsWith(QLatin1Char('\r')) && added.startsWith(QLatin1Char('\n'))) shown.chop(1);
        shown.append(added);
    }
}

void SetWidgetText(QWidget* widget, ControlKind kind, const QString& text) {
    switch (kind) {
        case ControlKind::EditBox:
            static_cast<QLineEdit*>(widget)->setText(text);
            break;
        case ControlKind::PushButton:
            static_cast<QPushButton*>(widget)->setText(text);
            break;
        case ControlKind::Label:
            static_cast<QLabel*>(widget)->setText(text);
            break;
    }
}

// The right and bottom edges of the controls: the client area may not be smaller.
QSize ControlsExtent(const WindowSpec& form) {
    int right = 0;
    int bottom = 0;
    for (const ControlSpec& c : form.controls) {
        right = std::max(right, c.left + c.width);
        bottom = std::max(bottom, c.top + c.height);
    }
    return QSize(right, bottom);
}

}  // namespace

QtWindowRunTime::QtWindowRunTime() : windowThread_(std::this_thread::get_id()) {
    LoadWindowResources();
    MakeProgramFolderCurrent();
    InstallPendingEventsHandler([this] { ProcessPendingEvents(); });
    InstallKeepWindowAliveHandler([this] { waiting_.KeepAlive(); });
    frameTimer_.setSingleShot(true);
    QObject::connect(&frameTimer_, &QTimer::timeout, &frameTimer_, [this] { ShowDueTexts(); });
}

QtWindowRunTime::~QtWindowRunTime() {
    InstallPendingEventsHandler(nullptr);
    InstallKeepWindowAliveHandler(nullptr);
    delete window_.data();
}

void QtWindowRunTime::CreateMainWindow(const WindowSpec& form, WindowEvents& events) {
    events_ = &events;
    auto* window = new MainWindowWidget;
    window_ = window;
    waiting_.SetMainWindow(window);
    window->setWindowTitle(ToQString(form.caption));
    window->setWindowIcon(QIcon(QStringLiteral(":/ardelon/ardelon.png")));

    {
        std::lock_guard lock(textsMutex_);
        texts_.clear();
        unshown_.assign(form.controls.size(), Unshown());
        showPending_.assign(form.controls.size(), false);
        showDue_.assign(form.controls.size(), false);
        for (const ControlSpec& c : form.controls) texts_.emplace_back(c.text);
    }
    controls_.clear();
    kinds_.clear();
    shown_.clear();
    for (size_t i = 0; i < form.controls.size(); ++i) {
        const ControlSpec& c = form.controls[i];
        QWidget* widget = MakeControl(c, window);
        shown_.push_back(Displayed(c.kind, c.text));
        SetWidgetText(widget, c.kind, shown_.back());
        controls_.push_back(widget);
        kinds_.push_back(c.kind);
        const int id = static_cast<int>(i);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // Every change of the text, by the user or the program: the copy
            // first, so the handler reads the new text.
            QObject::connect(edit, &QLineEdit::textChanged, window, [this, id](const QString& now) {
                shown_[id] = now;
                {
                    std::lock_guard lock(textsMutex_);
                    texts_[id].Assign(FromQString(now));
                    unshown_[id] = Unshown();  // the widget's text is the text now
                }
                // A worker's write shown while a transfer waits: its
                // handler runs when the wait is over.
                waiting_.RunOrHold([this, id] { events_->TextChanged(id); });
            });
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QObject::connect(button, &QPushButton::clicked, window,
                             [this, id] { waiting_.RunOrHold([this, id] { events_->ButtonClicked(id); }); });
        }
    }

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);

    // Without a frame yet the client area has the outer size; once a window
    // manager has framed the window, the client area shrinks to keep it.
    auto* outerSize = new OuterSizeKeeper(window, QSize(form.outerWidth, form.outerHeight), ControlsExtent(form));
    outerSize->Fit();
    const QRect screen = window->screen()->geometry();
    window->move(screen.x() + (screen.width() - form.outerWidth) / 2,
                 screen.y() + (screen.height() - form.outerHeight) / 2);
    window->show();
    events_->WindowCreated();
}

int QtWindowRunTime::Run() { return QApplication::exec(); }

void QtWindowRunTime::EndProgram() {
    if (exitCleanUp_) exitCleanUp_();
    // No destructor runs from here on: the pictures still in flight leave no
    // named temporary file behind.
    RemoveStagedNames();
    std::fflush(nullptr);
    std::_Exit(0);
}

Text QtWindowRunTime::ControlText(int control) {
    std::lock_guard lock(textsMutex_);
    return control >= 0 && control < static_cast<int>(texts_.size()) ? Text(texts_[control].View()) : Text();
}

void QtWindowRunTime::SetControlText(int control, const Text& text) {
    {
        std::lock_guard lock(textsMutex_);
        if (control < 0 || control >= static_cast<int>(texts_.size())) return;
        texts_[control].Assign(text);
        unshown_[control] = Unshown{true, {}, 0};
    }
    TextStored(control);
}

void QtWindowRunTime::AddToControlText(int control, TextEnd end, const Text& piece) {
    {
        std::lock_guard lock(textsMutex_);
        if (control < 0 || control >= static_cast<int>(texts_.size())) return;
        if (end == TextEnd::Front) {
            texts_[control].Prepend(piece);
        } else {
            texts_[control].Append(piece);
        }
        Unshown& unshown = unshown_[control];
        if (!unshown.replaced) {
            // Past the bound the widget takes the whole text instead: the
            // pieces held for it never grow without end.
            unshown.pieceBytes += piece.size();
            if (unshown.pieceBytes > kMaxUnshownBytes) {
                unshown = Unshown{true, {}, 0};
            } else {
                unshown.pieces.emplace_back(end, piece);
            }
        }
    }
    TextStored(control);
}

void QtWindowRunTime::TextStored(int control) {
    if (OnWindowThread()) {
        ShowStoredText(control);
        return;
    }
    {
        std::lock_guard lock(textsMutex_);
        if (showPending_[control]) return;  // the update on its way shows this text too
        showPending_[control] = true;
    }
    // Worker -> window thread: the widget is only touched there.
    queue_.Post([this, control] { ShowWhenDue(control); });
}

void QtWindowRunTime::ShowWhenDue(int control) {
    // A worker may write for every picture; the widget shows its text at
    // most once a frame, the first write at once and the last one at most a
    // frame late. Until then the update stays pending, so workers post no more.
    if (frameTimer_.isActive()) {
        showDue_[control] = true;
        return;
    }
    ShowStoredText(control);
    frameTimer_.start(kFrameMs);
}

void QtWindowRunTime::ShowDueTexts() {
    bool shown = false;
    for (size_t control = 0; control < showDue_.size(); ++control) {
        if (!showDue_[control]) continue;
        ShowStoredText(static_cast<int>(control));
        shown = true;
    }
    if (shown) frameTimer_.start(kFrameMs);  // writes keep coming: keep the pace
}

void QtWindowRunTime::ShowStoredText(int control) {
    // Only what changed since the last showing is taken under the lock, so a
    // worker adding its next line never waits for a copy of the whole log.
    Unshown due;
    Text whole;
    {
        std::lock_guard lock(textsMutex_);
        showPending_[control] = false;
        std::swap(due, unshown_[control]);
        if (due.replaced) whole = Text(texts_[control].View());
    }
    showDue_[control] = false;
    if (control >= static_cast<int>(controls_.size())) return;
    const ControlKind kind = kinds_[control];
    QString& shown = shown_[control];
    if (due.replaced) shown = Displayed(kind, whole);
    for (const auto& [end, piece] : due.pieces) AddShown(shown, kind, end, piece);
    // The widget shares the string; the next piece added here copies it once,
    // so showing costs at most one copy of the shown text a frame. A copy of
    // the handle is passed: an edit box's changed handler reassigns `shown`.
    const QString text = shown;
    SetWidgetText(controls_[control], kind, text);
}

void QtWindowRunTime::ProcessPendingEvents() {
    if (!OnWindowThread()) return;
    // What came while a transfer waited is handled first, in its order.
    waiting_.Release();
    QCoreApplication::processEvents();
}

void QtWindowRunTime::ShowMessageHere(const Text& text, const Text& title, int style, std::function<void()> closed) {
    auto* box = new QMessageBox(style == 48 ? QMessageBox::Warning : QMessageBox::NoIcon, ToQString(title),
                                ToQString(text), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("ardelonMessage"));
    // A message box is modal of its own accord, and a modal window without an
    // owner blocks every window of the program: this one blocks none.
    box->setWindowModality(Qt::NonModal);
    // It answers to the user while the window thread waits for a page.
    waiting_.LetThrough(box);
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)](int) { closed(); });
    box->show();
    // A new window takes the keyboard, as the window manager would give it;
    // without one, Return would still go to the main window's button.
    box->raise();
    box->activateWindow();
}

void QtWindowRunTime::ShowMessage(const Text& text, const Text& title, int style) {
    if (OnWindowThread()) {
        // A handler's own message: it waits here, the window with it.
        QMessageBox box(style == 48 ? QMessageBox::Warning : QMessageBox::NoIcon, ToQString(title), ToQString(text),
                        QMessageBox::Ok, window_);
        box.setObjectName(QStringLiteral("ardelonMessage"));
        // Modal for the main window only: a worker's box that is open
        // meanwhile still takes its OK.
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return;
    }
    // Worker -> window thread: the box has no owner and blocks only this
    // worker, which waits for it to close; the main window stays usable.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    queue_.Post(
        [this, text, title, style, closed] { ShowMessageHere(text, title, style, [closed] { closed->set_value(); }); });
    done.wait();
}

std::optional<Text> QtWindowRunTime::BrowseHere(const Text& title) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QDir(start).exists()) start = QDir::homePath();
    QFileDialog dialog(window_, ToQString(title), start);
    dialog.setObjectName(QStringLiteral("ardelonFolderBrowser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own dialog: the same everywhere, with a field for a typed path.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Modal for the whole program: every window is disabled while it is open.
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return Text();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return Text();
    const QFileInfo folder(chosen.first());
    if (!folder.isDir()) return Text();
    return ExactlyFromQString(QDir::toNativeSeparators(folder.absoluteFilePath()));
}

std::optional<Text> QtWindowRunTime::BrowseForFolder(const Text& title) {
    if (OnWindowThread()) return BrowseHere(title);
    // Worker -> window thread: the dialog runs there while the worker waits.
    auto result = std::make_shared<std::promise<std::optional<Text>>>();
    std::future<std::optional<Text>> chosen = result->get_future();
    // A modal dialog has a message loop of its own: not while a transfer waits.
    queue_.Post(
        [this, title, result] { waiting_.RunOrHold([this, title, result] { result->set_value(BrowseHere(title)); }); });
    return chosen.get();
}

TextAnswer QtWindowRunTime::AskForText(const Text& prompt, const Text& title, const Text& initial, Text& value) {
    QInputDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("ardelonInput"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(ToQString(title));
    dialog.setLabelText(ToQString(prompt));
    dialog.setTextValue(ToQString(initial));
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        // Wide enough to show the offered name whole: a date and time is long.
        const QFontMetrics metrics = field->fontMetrics();
        field->setMinimumWidth(metrics.horizontalAdvance(field->text()) + 4 * metrics.averageCharWidth());
    }
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* field = dialog.findChild<QLineEdit*>()) field->selectAll();
    });
    if (dialog.exec() != QDialog::Accepted) return TextAnswer::Cancelled;
    const std::optional<Text> entered = ExactlyFromQString(dialog.textValue());
    if (!entered) return TextAnswer::OutsideCodePage;
    value = *entered;
    return TextAnswer::Confirmed;
}

void QtWindowRunTime::StartThread(std::function<void()> body) {
    ++runningThreads_;
    std::thread([this, body = std::move(body)] {
        body();
        --runningThreads_;
    }).detach();
}

}  // namespace ardelon::platform

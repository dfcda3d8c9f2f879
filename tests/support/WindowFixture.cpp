// SPDX-License-Identifier: MIT
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/MainForm.h"

namespace ardelon::test {

// A message box is closed by clicking its button, so that it reports Ok as the button chosen; it
// must have an Ok button. Any other dialog is accepted as it stands.
DialogScript::Answer DialogScript::PressOk() {
    return [](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            box->button(QMessageBox::Ok)->click();
        } else {
            dialog->accept();
        }
    };
}

DialogScript::Answer DialogScript::Cancel() {
    return [](QDialog* dialog) { dialog->reject(); };
}

// "fileNameEdit" is the object name of the path field in Qt's own file dialog; a native dialog has
// no such child. If it is missing, the assertion returns before accept() and the dialog stays
// open.
DialogScript::Answer DialogScript::TypeFolder(const std::string& utf8Path) {
    return [utf8Path](QDialog* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr) << "the folder browser has no field for a typed path";
        field->setText(QString::fromStdString(utf8Path));
        dialog->accept();
    };
}

DialogScript::Answer DialogScript::TypeName(const std::string& utf8Name) {
    return [utf8Name](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        input->setTextValue(QString::fromStdString(utf8Name));
        input->accept();
    };
}

// Timer events are also delivered inside the nested loop of a modal dialog, so polling goes on
// while exec() holds up the test.
DialogScript::DialogScript() : timer_(new QTimer) {
    QObject::connect(timer_, &QTimer::timeout, [this] { Poll(); });
    timer_->start(10);
}

// Deleting the timer also removes its connection, so Poll cannot run on a destroyed script.
DialogScript::~DialogScript() { delete timer_; }

void DialogScript::Then(Answer answer) { answers_.push_back(std::move(answer)); }

void DialogScript::Poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        // Marked on the dialog itself: a later dialog may reuse a closed one's address.
        if (dialog->property("ardelonTestAnswered").toBool()) continue;
        // The dialog stays unmarked, so an answer added later with Then() still reaches it.
        if (answers_.empty()) return;
        // Marked before the answer runs, since further polls may see the dialog still open and
        // would spend a second answer on it.
        dialog->setProperty("ardelonTestAnswered", true);
        DialogSeen seen;
        seen.title = dialog->windowTitle().toStdString();
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen.kind = "message";
            seen.text = box->text().toStdString();
        } else if (qobject_cast<QFileDialog*>(dialog)) {
            seen.kind = "folder";
        } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            seen.kind = "input";
            seen.text = input->labelText().toStdString();
        }
        seen_.push_back(seen);
        // Taken off the script already here, so Finished() can be true a moment before the dialog
        // is really answered. The dialog is also the context of the call below: if it is destroyed
        // first, Qt drops the call.
        Answer answer = std::move(answers_.front());
        answers_.erase(answers_.begin());
        // Answer from a fresh turn of the loop, as a user's click would come.
        QTimer::singleShot(0, dialog, [dialog, answer] { answer(dialog); });
        return;
    }
}

// The app keeps working with the run time it is given, so the run time is made first and, in
// TearDown, released last.
void WindowFixture::SetUp() {
    runTime_ = std::make_unique<platform::QtWindowRunTime>();
    app_ = std::make_unique<ArdelonApp>(*runTime_);
    runTime_->CreateMainWindow(MainWindowSpec(), *app_);
}

void WindowFixture::TearDown() {
    // An EXPECT, so the clean-up below runs even when threads are left.
    EXPECT_TRUE(WaitForWorkers()) << "download threads still running at the end of the test";
    app_->ExitCleanUp();
    app_.reset();
    runTime_.reset();
}

// `done` is asked before any event is processed, so a condition that already holds returns at
// once. Each round handles events for about 10 ms, then asks again.
bool WindowFixture::WaitUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool WindowFixture::WaitForWorkers(int seconds) {
    // Waits by running the event loop rather than blocking, so timers and dialogs are still served
    // meanwhile.
    return WaitUntil([this] { return runTime_->RunningThreads() == 0; }, seconds);
}

Text WindowFixture::Log() const { return runTime_->ControlText(kLogLabel); }

void WindowFixture::PasteLink(const std::string& utf8Link) {
    // setText replaces the whole text in one step, so the box emits textChanged once and
    // textEdited not at all.
    Control<QLineEdit>("编辑框_url输入框")->setText(QString::fromStdString(utf8Link));
}

}  // namespace ardelon::test

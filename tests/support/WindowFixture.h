// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ArdelonApp.h"
#include "platform/qt/QtWindowRunTime.h"

namespace ardelon::test {

// What a scripted dialog did when it was met.
struct DialogSeen {
    std::string kind;   // "message", "folder" or "input"
    std::string title;  // UTF-8
    std::string text;   // message text, or input prompt (UTF-8)
};

// Answers the program's dialogs as a user would, in the order they open:
// each one that appears takes the next answer of the script. Works for the
// window thread's modal dialogs and for a worker's message boxes alike.
class DialogScript {
public:
    using Answer = std::function<void(QDialog*)>;
    static Answer PressOk();                                // message box OK, or the dialog's OK as it is
    static Answer Cancel();                                 // reject
    static Answer TypeFolder(const std::string& utf8Path);  // folder browser: type a path, confirm
    static Answer TypeName(const std::string& utf8Name);    // input dialog: replace the text, confirm

    DialogScript();
    ~DialogScript();
    void Then(Answer answer);
    const std::vector<DialogSeen>& Seen() const { return seen_; }
    bool Finished() const { return answers_.empty(); }

private:
    void Poll();
    std::vector<Answer> answers_;
    std::vector<DialogSeen> seen_;
    class QTimer* timer_;
};

// A real main window on Qt's offscreen platform, with the program's handlers.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The control with the form name `utf8Name`.
    template <class T>
    T* Control(const char* utf8Name) const {
        return runTime_->MainWindow()->findChild<T*>(QString::fromUtf8(utf8Name));
    }

    // Processes window events until `done` holds or `seconds` have passed.
    static bool WaitUntil(const std::function<bool()>& done, int seconds = 20);
    // Waits until every download thread has ended.
    bool WaitForWorkers(int seconds = 30);

    // The run log as GBK bytes, from the run time's copy.
    Text Log() const;
    // Sets the link box from outside, like a paste: one change.
    void PasteLink(const std::string& utf8Link);

    std::unique_ptr<platform::QtWindowRunTime> runTime_;
    std::unique_ptr<ArdelonApp> app_;
};

}  // namespace ardelon::test

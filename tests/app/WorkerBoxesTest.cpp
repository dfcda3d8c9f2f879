// SPDX-License-Identifier: MIT
// A worker's message box belongs to the worker: neither a handler's own box
// nor a page request on its way keeps the user from confirming it.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <atomic>
#include <string>

#include "app/MainForm.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/Gate.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

class WorkerBoxesTest : public WindowFixture {
protected:
    void Click(const char* button) { Control<QPushButton>(button)->click(); }

    // The open message box with the text `utf8Text`, once it is there.
    static QPointer<QMessageBox> OpenBox(const char* utf8Text) {
        QPointer<QMessageBox> found;
        WaitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible() && box->text() == QString::fromUtf8(utf8Text)) found = box;
            }
            return !found.isNull();
        });
        return found;
    }

    // Clicks the box's OK through the window system, as a mouse would: input
    // that a modal window or a wait holds back does not reach it.
    static void ClickOk(QMessageBox* box) {
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, ok->mapTo(box, ok->rect().center()));
    }

    // The worker's dialogs after its first box: the re-prompt cancelled, the
    // second box confirmed and its re-prompt cancelled; then it ends.
    static void AnswerTheRestOfTheWorker(DialogScript& script) {
        script.Then(DialogScript::Cancel());
        script.Then(DialogScript::PressOk());
        script.Then(DialogScript::Cancel());
    }

    TestHttpServer server_;
};

// The folder hint makes a worker ask with its 警告 box, and the click on
// 下载到指定并新建文件夹存储 asks with its own box on top. The worker's box
// still takes its OK while the handler's box is open.
TEST_F(WorkerBoxesTest, AWorkersBoxTakesItsOkWhileAHandlersBoxIsOpen) {
    Click("按钮_下载");
    const QPointer<QMessageBox> workerBox = OpenBox("请选择正确保存路径");
    ASSERT_FALSE(workerBox.isNull()) << "the worker showed no message";

    bool confirmed = false;
    DialogScript afterHandler;  // created here: it answers once the handler's box is closed
    QTimer::singleShot(0, [&] {
        const QPointer<QMessageBox> handlerBox = OpenBox("请先选择保存路径");
        if (handlerBox.isNull()) {
            ADD_FAILURE() << "the click showed no message";
            return;
        }
        // Left to the end: the script answers the worker's dialogs first.
        handlerBox->setProperty("ardelonTestAnswered", true);
        // Confirmed by hand below; what the worker shows after it may come
        // while the click is still being delivered, so its answers are ready first.
        workerBox->setProperty("ardelonTestAnswered", true);
        DialogScript worker;
        AnswerTheRestOfTheWorker(worker);
        ClickOk(workerBox);
        confirmed = WaitUntil([&] { return workerBox.isNull() || !workerBox->isVisible(); }, 5);
        if (!confirmed && workerBox) workerBox->button(QMessageBox::Ok)->click();  // so the test goes on
        EXPECT_TRUE(WaitForWorkers());
        afterHandler.Then(DialogScript::Cancel());  // the handler's re-prompt
        if (handlerBox) handlerBox->button(QMessageBox::Ok)->click();
    });
    Click("按钮_下载新");
    EXPECT_TRUE(confirmed) << "the handler's box kept the worker's box from taking its OK";
    EXPECT_TRUE(afterHandler.Finished());
    EXPECT_EQ(runTime_->ControlText(kFolderBox), "");
}

// A link pasted while a worker's box is open: the window thread waits for
// the page, and the worker's box closes on OK at once, not when the page has
// come.
TEST_F(WorkerBoxesTest, AWorkersBoxTakesItsOkWhileAPageIsOnItsWay) {
    Gate page;
    // Shared with the server's thread, which may outlast the test's body.
    auto asked = std::make_shared<std::atomic<bool>>(false);
    server_.Route("/slow", [wait = page.Waiter(), asked](const ReceivedRequest&) {
        *asked = true;
        wait();
        return Reply::Page(AlbumPage({"http://x.invalid/1.jpg"}));
    });
    Click("按钮_下载");
    const QPointer<QMessageBox> workerBox = OpenBox("请选择正确保存路径");
    ASSERT_FALSE(workerBox.isNull()) << "the worker showed no message";

    // Looked at from the window's timers while the request waits for the
    // gate (the request itself moves only between those looks): OK once the
    // request is out, then the gate opens once the box has closed, or at the
    // latest after five seconds.
    bool confirmedBeforeThePage = false;
    QElapsedTimer sinceOk;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!*asked) return;
        if (!sinceOk.isValid()) {
            ClickOk(workerBox);
            sinceOk.start();
            return;
        }
        const bool closed = workerBox.isNull() || !workerBox->isVisible();
        if (!closed && sinceOk.elapsed() < 5000) return;
        confirmedBeforeThePage = closed && Log() == kInitialLog;
        look.stop();
        page.Open();
    });
    look.start(10);
    // The worker's next dialogs may open at a fixed point of the request.
    workerBox->setProperty("ardelonTestAnswered", true);  // clicked above
    DialogScript script;
    AnswerTheRestOfTheWorker(script);
    PasteLink(server_.Url("/slow"));
    EXPECT_TRUE(confirmedBeforeThePage) << "the worker's box closed only once the page came";
    EXPECT_EQ(Log(), kInitialLog + kFound + "1" + kPictures);
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_TRUE(script.Finished());
}

}  // namespace
}  // namespace ardelon::test

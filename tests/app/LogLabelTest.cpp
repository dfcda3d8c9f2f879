// SPDX-License-Identifier: MIT
// The run log on the window: a log of thousands of lines looks as a plain
// label would show it, keeps its whole text, and a burst of a worker's
// writes ends with the last one on screen.
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <string>
#include <thread>

#include "app/MainForm.h"
#include "platform/text/CodePage.h"
#include "tests/support/WindowFixture.h"

namespace ardelon::test {
namespace {

using LogLabelTest = WindowFixture;

// The label's text as the window shows it: CR LF become line breaks.
QString Shown(const Text& log) {
    return QString::fromUtf8(platform::Cp936ToUtf8(log)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A download's log, newest line on top: "下载第：n个" for n down to 1, then
// the label's first lines.
Text DownloadLog(int pictures, const Text& below) {
    Text log = below;
    for (int i = 1; i <= pictures; ++i) log = platform::Gbk("下载第：" + std::to_string(i) + "个\r\n") + log;
    return log;
}

// Only the lines that can be seen are laid out; the picture must be that of
// a stock label with the same settings, which lays out every line, and the
// label's text must stay whole. Short logs and long ones alike; one has a
// line long enough to wrap.
TEST_F(LogLabelTest, ALongLogLooksAsAPlainLabelShowsIt) {
    auto* label = Control<QLabel>("标签_执行记录");
    ASSERT_NE(label, nullptr);
    const Text start = Log();
    const Text logs[] = {
        start,
        DownloadLog(3, start),
        DownloadLog(3000, start),
        platform::Gbk("一行很长很长的记录，长得一行放不下，要折成好几行才能显示出来。\r\n") + DownloadLog(50, start),
    };
    QWidget stage;
    auto* stock = new QLabel(&stage);
    stage.resize(label->size());
    stage.show();
    for (const Text& log : logs) {
        runTime_->SetControlText(kLogLabel, log);
        EXPECT_EQ(label->text(), Shown(log));

        stock->setGeometry(QRect(QPoint(0, 0), label->size()));
        stock->setTextFormat(Qt::PlainText);
        stock->setAlignment(label->alignment());
        stock->setWordWrap(label->wordWrap());
        stock->setFrameStyle(label->frameStyle());
        stock->setLineWidth(label->lineWidth());
        stock->setPalette(label->palette());
        stock->setFont(label->font());
        stock->setText(label->text());
        const QImage seen = label->grab().toImage();
        const QImage expected = stock->grab().toImage();
        EXPECT_TRUE(seen == expected) << label->text().count(QLatin1Char('\n')) << " lines";
    }
}

// A worker writing a line per picture: every write is in the log at once,
// and the widget, which shows the writes at most once a frame, ends on the
// last of them. The burst comes right after the widget showed the first
// line, while the frame that began there is still running.
TEST_F(LogLabelTest, AWorkersBurstOfWritesEndsOnScreen) {
    auto* label = Control<QLabel>("标签_执行记录");
    ASSERT_NE(label, nullptr);
    const Text start = Log();
    auto prepend = [this](int i) {
        runTime_->AddToControlText(kLogLabel, platform::TextEnd::Front,
                                   platform::Gbk("下载第：" + std::to_string(i) + "个\r\n"));
    };
    std::thread first([&] { prepend(1); });
    first.join();
    ASSERT_TRUE(WaitUntil([&] { return label->text() == Shown(DownloadLog(1, start)); }, 5));
    std::thread burst([&] {
        for (int i = 2; i <= 500; ++i) prepend(i);
    });
    burst.join();
    const Text expected = DownloadLog(500, start);
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(WaitUntil([&] { return label->text() == Shown(expected); }, 5));
}

// The widget takes only the pieces added since it last showed the text; what
// it shows must still be what the whole text shows, also where a piece's CR
// and the text's LF (or the other way round) meet to make one line break.
TEST_F(LogLabelTest, PiecesAddedAtEitherEndShowAsTheWholeTextWould) {
    auto* label = Control<QLabel>("标签_执行记录");
    ASSERT_NE(label, nullptr);
    runTime_->SetControlText(kLogLabel, "\nmid\r");
    runTime_->AddToControlText(kLogLabel, platform::TextEnd::Front, "top\r");
    runTime_->AddToControlText(kLogLabel, platform::TextEnd::Back, "\nend");
    std::thread worker([this] { runTime_->AddToControlText(kLogLabel, platform::TextEnd::Front, "new\r\n"); });
    worker.join();
    const Text expected = "new\r\ntop\r\nmid\r\nend";
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(WaitUntil([&] { return label->text() == QStringLiteral("new\ntop\nmid\nend"); }, 5))
        << label->text().toStdString();
}

}  // namespace
}  // namespace ardelon::test

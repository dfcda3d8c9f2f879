// SPDX-License-Identifier: MIT
// bench-window: the real window's download, timed from the click on the
// download button to the moment the log label shows the last picture's line.
//
//   bench-window [--report FILE] LINK FOLDER
//
// Builds the main window (offscreen unless QT_QPA_PLATFORM says otherwise),
// puts FOLDER into the folder box and LINK into the link box (which analyses
// it), clicks 按钮_下载 and processes window events until the worker has
// stored every picture and the label shows it. --report appends one JSON
// line: pictures, seconds from click to end, and the seconds of the first and
// of the last 200 pictures.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppTexts.h"
#include "app/ArdelonApp.h"
#include "app/DownloadObserver.h"
#include "app/MainForm.h"
#include "common/TextOps.h"
#include "platform/CodePage.h"
#include "platform/qt/QtWindowRunTime.h"

namespace {

using Clock = std::chrono::steady_clock;

// When each picture was stored, and whether all of them were.
class StoreTimes : public ardelon::DownloadObserver {
public:
    void PictureStored(const ardelon::PictureOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        const bool good = outcome.written == ardelon::platform::WriteResult::Stored && outcome.fetch &&
                          outcome.fetch->complete && outcome.fetch->status == 200 && !outcome.fetch->bytes.empty();
        if (!good) ++failed_;
        times_.push_back(Clock::now());
    }
    int Stored() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(times_.size());
    }
    int Failed() {
        std::lock_guard lock(mutex_);
        return failed_;
    }
    std::vector<Clock::time_point> Times() {
        std::lock_guard lock(mutex_);
        return times_;
    }

private:
    std::mutex mutex_;
    std::vector<Clock::time_point> times_;
    int failed_ = 0;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::string report;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--report" && i + 1 < argc) {
            report = argv[++i];
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) {
        std::fputs("usage: bench-window [--report FILE] LINK FOLDER\n", stderr);
        return 2;
    }

    // The run time makes the program's folder current: the folder must be a full path.
    const std::string folder = std::filesystem::absolute(positional[1]).string();
    ardelon::platform::QtWindowRunTime runTime;
    ardelon::ArdelonApp app(runTime);
    StoreTimes times;
    app.SetDownloadObserver(&times);
    runTime.CreateMainWindow(ardelon::MainWindowSpec(), app);
    QApplication::processEvents();

    runTime.SetControlText(ardelon::kFolderBox, ardelon::platform::Utf8ToCp936(folder));
    runTime.SetControlText(ardelon::kUrlBox, ardelon::platform::Utf8ToCp936(positional[0]));
    const int pictures = app.State().ImageMatchCount().value_or(0);
    if (pictures == 0) {
        std::fputs("bench-window: the album has no pictures\n", stderr);
        return 1;
    }
    auto* label = runTime.MainWindow()->findChild<QLabel*>(QStringLiteral("标签_执行记录"));
    // The label shows the line of the last picture first.
    const QString lastLine = QString::fromUtf8(ardelon::platform::Cp936ToUtf8(
        ardelon::texts::DownloadedPrefix() + ardelon::IntToText(pictures) + ardelon::texts::DownloadedSuffix()));
    const QString lastShown = lastLine.left(lastLine.size() - 2) + QLatin1Char('\n');

    const Clock::time_point click = Clock::now();
    app.ButtonClicked(ardelon::kDownloadButton);
    QElapsedTimer limit;
    limit.start();
    while (!(times.Stored() >= pictures && runTime.RunningThreads() == 0 && label &&
             label->text().startsWith(lastShown))) {
        if (limit.elapsed() > 600'000) {
            std::fputs("bench-window: the download did not end within 10 minutes\n", stderr);
            return 1;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const Clock::time_point end = Clock::now();

    const std::vector<Clock::time_point> stored = times.Times();
    const int span = std::min(200, pictures);
    const double first = Seconds(stored[span - 1] - click);
    const double last = Seconds(stored[pictures - 1] - (pictures > span ? stored[pictures - span - 1] : click));
    if (!report.empty()) {
        std::ofstream(report, std::ios::app) << "{\"pictures\": " << pictures << ", \"seconds\": "
                                             << Seconds(end - click) << ", \"first\": " << first
                                             << ", \"last\": " << last << "}\n";
    }
    app.ExitCleanUp();
    if (times.Failed() > 0) {
        std::fprintf(stderr, "bench-window: %d pictures were not stored whole\n", times.Failed());
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// bench-window: the real window's download, timed from the click on the
// download button to the moment the log label shows the last picture's line.
//
//   bench-window [--console] [--report FILE] LINK FOLDER
//
// Builds the main window (offscreen unless QT_QPA_PLATFORM says otherwise),
// puts FOLDER into the folder box and LINK into the link box (which analyses
// it), clicks 按钮_下载 and runs the window's event loop until the worker has
// stored every picture and the label shows it. --console runs the same
// download as ardelon-get does, on the album engine with no window: a control
// for how the machine itself paces a long download. --report appends one JSON
// line: pictures, seconds from click to end, and the seconds of the first and
// of the last 200 pictures.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/AlbumRun.h"
#include "album/AlbumTexts.h"
#include "album/DownloadEvents.h"
#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "platform/qt/QtWindowRunTime.h"
#include "platform/text/CodePage.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the end is looked for; the end is known at most this late.
constexpr int kLookMs = 2;

// When each picture was stored, and whether all of them were.
class StoreTimes : public ardelon::DownloadEvents {
public:
    void TurnEnded(int /*index*/) override {}
    void PictureStored(const ardelon::PictureOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        const ardelon::platform::PictureFetch* fetch = outcome.fetch;
        const bool stored = outcome.written == ardelon::platform::WriteResult::Stored;
        const bool good = stored && fetch && fetch->complete && fetch->status == 200 && fetch->bytes > 0;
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

// The whole download and its pictures' times, from the click on.
struct Outcome {
    int pictures = 0;
    Clock::time_point click;
    Clock::time_point end;
    std::vector<Clock::time_point> stored;
    int failed = 0;
};

// The window's download: its own event loop runs, as in the program, and a
// short timer looks for the end: every picture stored, the worker gone, the
// label showing the last line.
std::optional<Outcome> DownloadInWindow(const std::string& link, const std::string& folder) {
    ardelon::platform::QtWindowRunTime runTime;
    ardelon::ArdelonApp app(runTime);
    StoreTimes times;
    app.SetDownloadObserver(&times);
    runTime.CreateMainWindow(ardelon::MainWindowSpec(), app);
    QApplication::processEvents();
    runTime.SetControlText(ardelon::kFolderBox, ardelon::platform::Utf8ToCp936(folder));
    runTime.SetControlText(ardelon::kUrlBox, ardelon::platform::Utf8ToCp936(link));
    Outcome outcome;
    outcome.pictures = app.State().ImageMatchCount().value_or(0);
    if (outcome.pictures == 0) return outcome;

    auto* label = runTime.MainWindow()->findChild<QLabel*>(QStringLiteral("标签_执行记录"));
    // The label shows the line of the last picture first.
    const QString lastLine =
        QString::fromUtf8(ardelon::platform::Cp936ToUtf8(ardelon::texts::DownloadedLine(outcome.pictures)));
    const QString lastShown = lastLine.left(lastLine.size() - 2) + QLatin1Char('\n');
    QEventLoop loop;
    QTimer look;
    bool ended = false;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        ended = times.Stored() >= outcome.pictures && runTime.RunningThreads() == 0 && label &&
                label->text().startsWith(lastShown);
        if (ended) loop.quit();
    });
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    outcome.click = Clock::now();
    app.ButtonClicked(ardelon::kDownloadButton);
    look.start(kLookMs);
    loop.exec();
    outcome.end = Clock::now();
    app.ExitCleanUp();
    if (!ended) return std::nullopt;
    outcome.stored = times.Times();
    outcome.failed = times.Failed();
    return outcome;
}

// The engine run's pictures into `times`, and the moment its download began.
class ConsoleTimes : public ardelon::AlbumEvents {
public:
    explicit ConsoleTimes(StoreTimes& times) : times_(times) {}
    void DownloadBegins(int /*pictures*/) override { begun = Clock::now(); }
    void PictureStored(const ardelon::PictureOutcome& outcome, const ardelon::PictureFaults& /*faults*/) override {
        times_.PictureStored(outcome);
    }
    Clock::time_point begun;

private:
    StoreTimes& times_;
};

// The same download on the album engine, as ardelon-get runs it; its time
// from the moment the page was in and the download began.
std::optional<Outcome> DownloadOnConsole(const std::string& link, const std::string& folder) {
    ardelon::AlbumOrder order;
    order.link = {link};  // a local test address: ASCII
    order.folder = ardelon::platform::FolderHandle::Open(ardelon::platform::SystemPathOf(ardelon::Utf8Text{folder}));
    if (!order.folder.IsOpen()) return std::nullopt;
    StoreTimes times;
    ConsoleTimes events(times);
    const ardelon::AlbumOutcome run = ardelon::RunAlbum(order, events);
    Outcome outcome;
    outcome.pictures = run.pictures;
    if (outcome.pictures == 0) return outcome;
    outcome.click = events.begun;
    outcome.end = Clock::now();
    outcome.stored = times.Times();
    outcome.failed = times.Failed();
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    bool console = false;
    std::string report;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--console") {
            console = true;
        } else if (arg == "--report" && i + 1 < argc) {
            report = argv[++i];
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) {
        std::fputs("usage: bench-window [--console] [--report FILE] LINK FOLDER\n", stderr);
        return 2;
    }

    // The window's run time makes the program's folder current: the folder
    // must be a full path.
    const std::string folder = std::filesystem::absolute(positional[1]).string();
    const std::optional<Outcome> outcome =
        console ? DownloadOnConsole(positional[0], folder) : DownloadInWindow(positional[0], folder);
    if (!outcome) {
        std::fputs("bench-window: the download did not end within 10 minutes\n", stderr);
        return 1;
    }
    const int pictures = outcome->pictures;
    if (pictures == 0 || static_cast<int>(outcome->stored.size()) < pictures) {
        std::fputs("bench-window: the album has no pictures, or not all were stored\n", stderr);
        return 1;
    }
    const std::vector<Clock::time_point>& stored = outcome->stored;
    const int span = std::min(200, pictures);
    const double first = Seconds(stored[span - 1] - outcome->click);
    const double last =
        Seconds(stored[pictures - 1] - (pictures > span ? stored[pictures - span - 1] : outcome->click));
    if (!report.empty()) {
        std::ofstream(report, std::ios::app)
            << "{\"pictures\": " << pictures << ", \"seconds\": " << Seconds(outcome->end - outcome->click)
            << ", \"first\": " << first << ", \"last\": " << last << "}\n";
    }
    if (outcome->failed > 0) {
        std::fprintf(stderr, "bench-window: %d pictures were not stored whole\n", outcome->failed);
        return 1;
    }
    return 0;
}

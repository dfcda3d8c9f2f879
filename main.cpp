// SPDX-License-Identifier: MIT
// Ardelon: saves every picture of an album page.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "platform/qt/QtWindowRunTime.h"

#ifndef ARDELON_VERSION
#define ARDELON_VERSION "unknown"
#endif

namespace {

// --help and --version are answered before any window is made, so that they
// need no display. Every other argument stays Qt's (-platform, -style) or is
// passed over, as the window always did.
void AnswerHelpOrVersion(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // -platform is one option, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Saves every picture of an album page: paste the album's link, choose a folder, click.\n"
                       "ardelon-get does the same from a terminal."));
    // Qt's own help option would also list --help-all, which only its
    // process() answers; that one refuses Qt's -platform and the like.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(arguments);
    if (!parser.isSet(help) && !parser.isSet(version)) return;
    QCoreApplication::setApplicationName(QStringLiteral("ardelon"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ARDELON_VERSION));
    QCoreApplication noWindow(argc, argv);
    if (parser.isSet(version)) parser.showVersion();  // both exit with status 0
    parser.showHelp(0);
}

// Qt's messages while it opens the display: kept back, and told only when
// it did. Without a display Qt's last word is fatal: one line of ours
// instead, and status 1 rather than an abort.
std::vector<QString> startMessages;

void DuringStart(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        startMessages.push_back(message);
        return;
    }
    std::fputs("ardelon: no display to show the window on (DISPLAY or WAYLAND_DISPLAY); ardelon-get needs none\n",
               stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    AnswerHelpOrVersion(argc, argv);
    const QtMessageHandler previous = qInstallMessageHandler(DuringStart);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& message : startMessages) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    // Every text of the program is Chinese, so Qt's own dialog texts (the
    // folder browser's buttons, OK, Cancel) are shown in Chinese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    ardelon::platform::QtWindowRunTime runTime;  // the program's folder becomes current
    ardelon::ArdelonApp app(runTime);            // ImageMatcher, fresh
    // The process ends right after the exit clean-up: download workers may
    // still be running, and ending at once means none of them outlives the
    // shared state in a half-destroyed program (they find it released and stop).
    runTime.SetExitCleanUp([&app] { app.ExitCleanUp(); });
    runTime.CreateMainWindow(ardelon::MainWindowSpec(), app);
    runTime.Run();
    runTime.EndProgram();
}

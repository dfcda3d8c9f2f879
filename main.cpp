// SPDX-License-Identifier: MIT
// Ardelon: saves every picture of an album page.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "platform/qt/QtWindowRunTime.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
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

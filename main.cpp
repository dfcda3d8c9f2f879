// SPDX-License-Identifier: MIT
// Ardelon: saves every picture of an album page.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "platform/qt/QtWindowRunTime.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ardelon::platform::QtWindowRunTime runTime;  // the program's folder becomes current
    ardelon::ArdelonApp app(runTime);             // ImageMatcher, fresh
    runTime.CreateMainWindow(ardelon::MainWindowSpec(), app);
    runTime.Run();

    // Exit clean-up, then end the process at once: download workers may still
    // be running, and ending here means none of them outlives the shared
    // state in a half-destroyed program (they find it released and stop).
    app.ExitCleanUp();
    std::fflush(nullptr);
    std::_Exit(0);
}

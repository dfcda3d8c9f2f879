// SPDX-License-Identifier: MIT
// The first interrupt only marks the run, so that it can end in order; a
// second one ends the program at once, whatever the run is doing; a run that
// does not end by itself after the first is ended all the same.
#include "cli/Interrupt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace ardelon {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

TEST(InterruptTest, FirstInterruptIsNotedAndTheProgramGoesOn) {
    for (const int signal : kSignals) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                CatchInterrupts();
                std::raise(signal);
                std::_Exit(InterruptSignal() == signal ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(InterruptTest, SecondInterruptEndsAtOnceWithItsOwnNumber) {
    for (const int first : kSignals) {
        for (const int second : kSignals) {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            EXPECT_EXIT(
                {
                    CatchInterrupts();
                    std::raise(first);
                    std::raise(second);
                    std::_Exit(0);
                },
                ::testing::ExitedWithCode(128 + second), "");
        }
    }
}

// A run stuck after the first interrupt (here: for good) ends with 128 + its
// number and the interrupt's one line, whether or not the run told it
// already; the alarm ends a child the backstop failed to end, failing the case.
TEST(InterruptTest, StuckRunIsEndedWithTheOneMessage) {
    struct Case {
        int signal;
        const char* message;
    };
    const Case cases[] = {
        {SIGINT,
         "ardelon-get: interrupted by SIGINT; the pictures in flight keep what came as N.jpg.part, which -c "
         "completes\n"},
        {SIGTERM,
         "ardelon-get: interrupted by SIGTERM; the pictures in flight keep what came as N.jpg.part, which -c "
         "completes\n"},
        {SIGHUP,
         "ardelon-get: interrupted by SIGHUP; the pictures in flight keep what came as N.jpg.part, which -c "
         "completes\n"},
    };
    for (const Case& c : cases) {
        for (const bool runTellsIt : {false, true}) {
            SCOPED_TRACE(std::string(c.message) + (runTellsIt ? " told by the run" : " told by the backstop"));
            EXPECT_EXIT(
                {
                    ::alarm(20);
                    CatchInterrupts();
                    std::raise(c.signal);
                    if (runTellsIt) TellInterrupt();
                    for (;;) ::pause();
                },
                ::testing::ExitedWithCode(128 + c.signal), ::testing::Eq(std::string(c.message)));
        }
    }
}

}  // namespace
}  // namespace ardelon

// SPDX-License-Identifier: MIT
// The first interrupt only marks the run, so that it can end in order; a
// second one ends the program at once, whatever the run is doing.
#include "cli/Interrupt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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

}  // namespace
}  // namespace ardelon

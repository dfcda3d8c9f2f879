// SPDX-License-Identifier: MIT
// The client size that keeps a framed window at its outer size.
#include <gtest/gtest.h>

#include "platform/qt/OuterSizeKeeper.h"

namespace ardelon::platform {
namespace {

struct Case {
    const char* name;
    QMargins frame;  // left, top, right, bottom
    QSize client;
};

// The form: outer 331 x 243, controls reaching to 328 x 208.
const Case kCases[] = {
    {"no window manager yet", QMargins(0, 0, 0, 0), QSize(331, 243)},
    {"openbox's stock frame", QMargins(1, 20, 1, 1), QSize(329, 222)},
    {"thick sides cut no control off", QMargins(4, 20, 4, 1), QSize(328, 222)},
    {"a tall title bar cuts no control off", QMargins(1, 40, 1, 1), QSize(329, 208)},
};

TEST(OuterSizeTest, ClientAreaIsTheOuterSizeLessTheFrameButHoldsTheControls) {
    for (const Case& c : kCases) {
        EXPECT_EQ(ClientSizeFor(QSize(331, 243), QSize(328, 208), c.frame), c.client) << c.name;
    }
}

}  // namespace
}  // namespace ardelon::platform

// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "common/Types.h"

namespace ardelon::platform {

// A window-system-neutral description of the main window, from which a window
// run time builds the real window. Texts are program (GBK) texts.

enum class ControlKind { EditBox, PushButton, Label };

enum class Border { None, Sunken, Single };

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct ControlSpec {
    Text name;  // the control's form name, for example 编辑框_url输入框
    ControlKind kind = ControlKind::PushButton;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Text text;  // initial text; lines joined by CR LF
    bool enabled = true;
    bool readOnly = false;
    bool tabStop = true;
    Border border = Border::None;
    bool hasTextColour = false;
    Colour textColour;
    bool hasBackground = false;
    Colour background;
};

struct WindowSpec {
    Text caption;
    int outerWidth = 0;  // frame included
    int outerHeight = 0;
    std::vector<ControlSpec> controls;  // in creation order; a control's index is its id
};

}  // namespace ardelon::platform

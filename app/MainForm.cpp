// SPDX-License-Identifier: MIT
#include "app/MainForm.h"

#include "app/AppTexts.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

using platform::Border;
using platform::Colour;
using platform::ControlKind;
using platform::ControlSpec;
using platform::Gbk;

// Builds the main window's description as plain data: Place fills in what the controls have in
// common, MakeSpec adds the settings particular to some of them, and MainWindowSpec hands out the
// finished form. A control's position in the vector is its Control index, the same number the
// handlers use to read and write it, so the form and the enum must stay in step.
ControlSpec Place(Text name, ControlKind kind, int left, int top, int width, int height, Text text) {
    ControlSpec c;
    c.name = std::move(name);
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.text = std::move(text);
    return c;
}

platform::WindowSpec MakeSpec() {
    platform::WindowSpec form;
    form.caption = "Ardelon";
    form.outerWidth = 331;
    form.outerHeight = 243;
    // Must come before the references taken below: resizing later could move the elements and
    // leave them dangling.
    form.controls.resize(kControlCount);

    ControlSpec& url = form.controls[kUrlBox];
    url = Place(Gbk("编辑框_url输入框"), ControlKind::EditBox, 8, 8, 320, 24, texts::UrlBoxHint());
    url.border = Border::Sunken;
    url.hasTextColour = true;
    url.textColour = Colour{0, 0, 0};
    url.hasBackground = true;
    url.background = Colour{255, 255, 255};

    form.controls[kDownloadButton] =
        Place(Gbk("按钮_下载"), ControlKind::PushButton, 143, 40, 176, 28, Gbk("一键下载到指定位置"));
    form.controls[kDownloadNewButton] =
        Place(Gbk("按钮_下载新"), ControlKind::PushButton, 143, 84, 176, 37, Gbk("下载到指定并新建文件夹存储"));
    ControlSpec& root = form.controls[kDownloadRootButton];
    root = Place(Gbk("按钮_下载新1"), ControlKind::PushButton, 143, 136, 176, 37, Gbk("存至根目录(暂停使用)"));
    root.enabled = false;
    root.tabStop = false;

    ControlSpec& log = form.controls[kLogLabel];
    log = Place(Gbk("标签_执行记录"), ControlKind::Label, 9, 38, 120, 139, texts::LogInitial());
    log.tabStop = false;
    log.border = Border::Single;
    log.hasTextColour = true;
    log.textColour = Colour{0, 136, 255};

    ControlSpec& folder = form.controls[kFolderBox];
    folder = Place(Gbk("编辑框_当前地址"), ControlKind::EditBox, 8, 184, 240, 24, texts::FolderHint());
    // The user cannot type here; the text changes only when the folder browser's result is
    // written, so the hint stays until the first browse.
    folder.enabled = false;
    folder.readOnly = true;
    folder.tabStop = false;
    folder.border = Border::Single;
    folder.hasBackground = true;
    folder.background = Colour{192, 192, 192};

    form.controls[kBrowseButton] = Place(Gbk("按钮_浏览"), ControlKind::PushButton, 257, 184, 64, 24, Gbk("浏览"));
    return form;
}

}  // namespace

const platform::WindowSpec& MainWindowSpec() {
    // Built on the first call, which C++ guarantees happens once even with several threads; the
    // reference stays valid until static destruction.
    static const platform::WindowSpec form = MakeSpec();
    return form;
}

}  // namespace ardelon

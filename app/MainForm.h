// SPDX-License-Identifier: MIT
#pragma once

#include "platform/runtime/WindowForm.h"

namespace ardelon {

// The main window's controls, by their index in the form.
enum Control : int {
    kUrlBox = 0,          // 编辑框_url输入框: the album link
    kDownloadButton,      // 按钮_下载
    kDownloadNewButton,   // 按钮_下载新
    kDownloadRootButton,  // 按钮_下载新1 (disabled for the whole run)
    kLogLabel,            // 标签_执行记录: the run log
    kFolderBox,           // 编辑框_当前地址: the save folder
    kBrowseButton,        // 按钮_浏览
    kControlCount
};

// The main window: caption, outer size and the seven controls with their
// places, sizes, texts and settings.
const platform::WindowSpec& MainWindowSpec();

}  // namespace ardelon

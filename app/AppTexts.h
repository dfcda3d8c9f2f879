// SPDX-License-Identifier: MIT
#pragma once

#include "common/Types.h"

namespace ardelon::texts {

// The program's own texts, as GBK bytes. Each is converted once, on first use.

const Text& UrlBoxHint();      // 这里放入Korvale的链接-系统会自动识别
const Text& FolderHint();      // 点击浏览选择存放位置: also marks "no folder chosen"
const Text& LogInitial();      // the log label's four starting lines
const Text& ChooseFolderTitle();  // 选择文件夹

const Text& ModeNormal();   // 普通下载
const Text& ModeNewFolder();  // 新的地方
const Text& ModeRoot();     // 根目录

const Text& PicturePattern();  // the album page's picture element, address in group 1
const Text& FoundPrefix();     // 获取到：CR LF
const Text& FoundSuffix();     // 张图.
const Text& DownloadedPrefix();  // 下载第：
const Text& DownloadedSuffix();  // 个 CR LF

const Text& WarningTitle();          // 警告
const Text& ChooseRightFolder();     // 请选择正确保存路径
const Text& ChooseFolder();          // 请选择保存路径
const Text& ChooseFolderFirst();     // 请先选择保存路径
const Text& AuthorTitle();           // UP主Tovik
const Text& NameFolderPrompt();      // 请给文件夹命名
const Text& NameFolderTitle();       // 新建文件夹存放

}  // namespace ardelon::texts

// SPDX-License-Identifier: MIT
#include "app/AppTexts.h"

#include "platform/text/TextLiteral.h"

namespace ardelon::texts {

// Holds the wording of the window's boxes, modes and messages. Some texts also serve as values:
// the handlers compare the folder box with FolderHint and the download mode with ModeNormal and
// ModeNewFolder, so those must stay distinct from one another.
ARDELON_TEXT(UrlBoxHint, "这里放入Korvale的链接-系统会自动识别")
ARDELON_TEXT(FolderHint, "点击浏览选择存放位置")
ARDELON_TEXT(LogInitial, "-执行记录-\r\n有事情联系我\r\nUPTovik\r\nQQ：10001")
ARDELON_TEXT(ChooseFolderTitle, "选择文件夹")
ARDELON_TEXT(ModeNormal, "普通下载")
ARDELON_TEXT(ModeNewFolder, "新的地方")
ARDELON_TEXT(ModeRoot, "根目录")
ARDELON_TEXT(WarningTitle, "警告")
ARDELON_TEXT(ChooseRightFolder, "请选择正确保存路径")
ARDELON_TEXT(ChooseFolder, "请选择保存路径")
ARDELON_TEXT(ChooseFolderFirst, "请先选择保存路径")
ARDELON_TEXT(AuthorTitle, "UP主Tovik")
ARDELON_TEXT(NameFolderPrompt, "请给文件夹命名")
ARDELON_TEXT(NameFolderTitle, "新建文件夹存放")
ARDELON_TEXT(FolderOutsideCodePage, "该文件夹的路径含有无法表示的字符，请另选一个文件夹")
ARDELON_TEXT(NameOutsideCodePage, "文件夹名含有无法表示的字符，请换一个名字")
ARDELON_TEXT(NameNotPlain, "文件夹名不能是“.”或“..”，也不能含有“/”")

}  // namespace ardelon::texts

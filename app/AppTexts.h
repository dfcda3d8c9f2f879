// SPDX-License-Identifier: MIT
#pragma once

#include "common/Types.h"

namespace ardelon::texts {

// The program's own texts, as GBK bytes; their wording is in AppTexts.cpp.
// Each is converted once, on first use.

// The main window's boxes and the folder browser.
const Text& UrlBoxHint();
const Text& FolderHint();  // also marks "no folder chosen"
const Text& LogInitial();  // the log label's four starting lines
const Text& ChooseFolderTitle();

// The three ways of choosing where the pictures go.
const Text& ModeNormal();
const Text& ModeNewFolder();
const Text& ModeRoot();

// Message boxes and the new-folder dialog.
const Text& WarningTitle();
const Text& ChooseRightFolder();
const Text& ChooseFolder();
const Text& ChooseFolderFirst();
const Text& AuthorTitle();
const Text& NameFolderPrompt();
const Text& NameFolderTitle();
// Refusals: a folder or a name that no program text holds, and a name that
// is no plain folder name.
const Text& FolderOutsideCodePage();
const Text& NameOutsideCodePage();
const Text& NameNotPlain();

}  // namespace ardelon::texts

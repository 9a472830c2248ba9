// The shell's folder browser.
#pragma once
#include <windows.h>

#include <string>

namespace vondrel::ui {

// Modal over Owner; Title is the instruction text (code page 936). Gives the
// chosen folder in the ANSI code page, untrimmed; true when it is not blank.
// Cancelling, an item with no file-system path, or one whose path the ANSI
// code page cannot spell gives false and an empty Folder.
bool ChooseFolder(HWND Owner, const std::string& Title, std::string& Folder);

}  // namespace vondrel::ui

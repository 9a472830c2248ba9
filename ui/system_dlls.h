// The system DLLs beyond kernel32, user32 and gdi32, loaded only after the DLL
// search has been restricted to the system folder. Importing them statically
// would load them before main runs, and with them (comctl32's uxtheme, for
// one) DLLs found beside the program, which for a package run from a
// download folder may be planted there.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

namespace vondrel::ui::sys {

// Loads comctl32, ole32 and shell32 and looks up what the window uses. False
// when one of them is missing.
bool Load();

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);
BOOL SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
void CoTaskMemFree(void* p);
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* bi);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, wchar_t* path);
HINSTANCE ShellExecuteW(HWND hwnd, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                        const wchar_t* dir, int show);

}  // namespace vondrel::ui::sys

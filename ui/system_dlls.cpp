#include "ui/system_dlls.h"

namespace vondrel::ui::sys {

namespace {
struct Api {
  decltype(&::InitCommonControlsEx) initCommonControlsEx;
  decltype(&::SetWindowSubclass) setWindowSubclass;
  decltype(&::RemoveWindowSubclass) removeWindowSubclass;
  decltype(&::DefSubclassProc) defSubclassProc;
  decltype(&::CoInitializeEx) coInitializeEx;
  decltype(&::CoUninitialize) coUninitialize;
  decltype(&::CoTaskMemFree) coTaskMemFree;
  decltype(&::SHBrowseForFolderW) shBrowseForFolderW;
  decltype(&::SHGetPathFromIDListW) shGetPathFromIDListW;
  decltype(&::ShellExecuteW) shellExecuteW;
} api;
bool loaded = false;

template <typename F>
bool Find(HMODULE module, const char* name, F& fn) {
  fn = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  return fn != nullptr;
}
}  // namespace

bool Load() {
  if (loaded) return true;
  // Plain names: the search is restricted by now, and comctl32 must still be
  // the version 6 that the manifest asks for.
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  HMODULE ole = LoadLibraryW(L"ole32.dll");
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  loaded = Find(comctl, "InitCommonControlsEx", api.initCommonControlsEx) &&
           Find(comctl, "SetWindowSubclass", api.setWindowSubclass) &&
           Find(comctl, "RemoveWindowSubclass", api.removeWindowSubclass) &&
           Find(comctl, "DefSubclassProc", api.defSubclassProc) &&
           Find(ole, "CoInitializeEx", api.coInitializeEx) && Find(ole, "CoUninitialize", api.coUninitialize) &&
           Find(ole, "CoTaskMemFree", api.coTaskMemFree) &&
           Find(shell, "SHBrowseForFolderW", api.shBrowseForFolderW) &&
           Find(shell, "SHGetPathFromIDListW", api.shGetPathFromIDListW) &&
           Find(shell, "ShellExecuteW", api.shellExecuteW);
  return loaded;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) { return api.initCommonControlsEx(icc); }
BOOL SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  return api.setWindowSubclass(hwnd, proc, id, data);
}
BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) { return api.removeWindowSubclass(hwnd, proc, id); }
LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return api.defSubclassProc(hwnd, msg, wp, lp); }
HRESULT CoInitializeEx(void* reserved, DWORD flags) { return api.coInitializeEx(reserved, flags); }
void CoUninitialize() { api.coUninitialize(); }
void CoTaskMemFree(void* p) { api.coTaskMemFree(p); }
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* bi) { return api.shBrowseForFolderW(bi); }
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, wchar_t* path) { return api.shGetPathFromIDListW(item, path); }
HINSTANCE ShellExecuteW(HWND hwnd, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                        const wchar_t* dir, int show) {
  return api.shellExecuteW(hwnd, verb, file, params, dir, show);
}

}  // namespace vondrel::ui::sys

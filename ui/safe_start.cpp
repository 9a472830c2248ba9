#include "ui/safe_start.h"

#include <windows.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace vondrel::ui {

void RestrictDllSearch() {
  // SetDefaultDllDirectories is missing on Windows 7 without KB2533623:
  // look it up rather than import it.
  using SetDefaultDirsFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto setDefault =
      kernel ? reinterpret_cast<SetDefaultDirsFn>(
                   reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
             : nullptr;
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  // At least take the current folder out of the search.
  SetDllDirectoryW(L"");
}

}  // namespace vondrel::ui

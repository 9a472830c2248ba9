/* The control: a program that loads DLLs by name from the default search
   order. "control open NAME..." leaves the search as it is, so the program's
   own folder comes first; "control restricted NAME..." first limits it to the
   system folder, as vondrel-sfx does at start-up. */
#include <windows.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  if (lstrcmpW(argv[1], L"restricted") == 0) {
    typedef BOOL(WINAPI * SetDirsFn)(DWORD);
    SetDirsFn set = (SetDirsFn)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (!set || !set(LOAD_LIBRARY_SEARCH_SYSTEM32)) return 3;
  }
  for (int i = 2; i < argc; ++i) LoadLibraryW(argv[i]);
  return 0;
}

// DLLs planted beside a downloaded package: vondrel-sfx.exe, started from a
// folder that holds DLLs named after those commonly planted beside
// installers, loads none of them, not at start-up, not in the folder browser,
// not in the help box. Each planted DLL leaves a marker file when it is loaded.
//
// Under Wine this proves the load path the program asks for, not Windows'
// own loader: Wine is told to prefer a native DLL for each planted name
// (WINEDLLOVERRIDES "=n,b"), so a program that searched its own folder or the
// current folder WOULD load the planted copy; the control program shows that
// it does. Two names are planted but left builtin-first, since under Wine they
// would measure Wine rather than the program: shell32.dll, which the program
// imports and which Windows always takes from the system folder (a known
// DLL), and version.dll, which Wine's own user32 imports before the program
// runs (Windows' user32 does not).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

const wchar_t* const kPlanted[] = {L"version", L"uxtheme", L"dwmapi",  L"cryptbase", L"userenv",
                                   L"propsys", L"comctl32", L"shell32", L"riched20"};
// The names Wine is told to take from a native DLL first (see above).
const wchar_t* const kNativeFirst[] = {L"uxtheme", L"dwmapi", L"cryptbase", L"userenv", L"propsys",
                                       L"comctl32", L"riched20"};
// winedbg.exe=d: a program that crashes ends at once, without a crash dialog.
constexpr wchar_t kOverrides[] =
    L"mscoree,mshtml,winemenubuilder.exe,winedbg.exe=;uxtheme,dwmapi,cryptbase,userenv,propsys,comctl32,riched20=n,b";

std::wstring Wide(const std::string& s) {
  std::wstring w(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size()));
  w.resize(w.size() - 1);
  return w;
}

// A folder holding the planted DLLs and a copy of program.
std::wstring Plant(const testkit::TempDir& dir, const std::string& program) {
  const std::wstring folder = Wide(dir.Path()) + L"\\";
  for (const wchar_t* name : kPlanted) {
    const std::wstring dll = std::wstring(name) + L".dll";
    EXPECT_TRUE(CopyFileW((Wide(VONDREL_PLANTED_DIR) + L"\\" + dll).c_str(), (folder + dll).c_str(), FALSE)) << name;
  }
  const std::wstring copy = folder + Wide(program.substr(program.find_last_of("\\/") + 1));
  EXPECT_TRUE(CopyFileW(Wide(program).c_str(), copy.c_str(), FALSE));
  return copy;
}

std::vector<std::wstring> Markers(const testkit::TempDir& dir) {
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Wide(dir.Path()) + L"\\*.loaded").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return found;
  do found.push_back(fd.cFileName);
  while (FindNextFileW(h, &fd));
  FindClose(h);
  return found;
}

// Under Wine the overrides must come from the Unix side when Wine starts (the
// ctest entry sets them); a Windows process cannot hand them to its children.
bool OverridesInForce() {
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return true;  // Windows itself
  wchar_t value[512] = {};
  GetEnvironmentVariableW(L"WINEDLLOVERRIDES", value, 512);
  return lstrcmpW(value, kOverrides) == 0;
}

// Started in its own folder (the current folder is searched too by default).
PROCESS_INFORMATION Start(const std::wstring& program, const std::wstring& args) {
  std::wstring cmd = L"\"" + program + L"\" " + args;
  const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  EXPECT_TRUE(CreateProcessW(program.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
  return pi;
}

DWORD Finish(PROCESS_INFORMATION& pi) {
  DWORD code = 0xDEAD;
  if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end";
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// ---- Driving the window ----------------------------------------------------

struct Search {
  DWORD pid;
  const wchar_t* className;  // null: any
  HWND except;
  HWND found;
};

BOOL CALLBACK TopLevel(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (pid == s->pid && w != s->except && IsWindowVisible(w) && (!s->className || lstrcmpW(cls, s->className) == 0)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// Polls for a visible top-level window of the process; null after 30 s.
HWND WaitForWindow(DWORD pid, const wchar_t* className, HWND except) {
  for (int i = 0; i < 300; ++i) {
    Search s{pid, className, except, nullptr};
    EnumWindows(TopLevel, reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    Sleep(100);
  }
  return nullptr;
}

struct ChildSearch {
  const wchar_t* text;
  HWND found;
};

BOOL CALLBACK Child(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<ChildSearch*>(p);
  wchar_t text[128] = {};
  GetWindowTextW(w, text, 128);
  if (lstrcmpW(text, s->text) == 0) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND Button(HWND window, const wchar_t* text) {
  ChildSearch s{text, nullptr};
  EnumChildWindows(window, Child, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

const wchar_t kBrowse[] = L"\u6D4F\u89C8(&B)";  // 浏览(&B)
const wchar_t kHelp[] = L"\u5E2E\u52A9(&H)";    // 帮助(&H)

struct MainSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK MainCandidate(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<MainSearch*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && Button(w, kBrowse)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// The main window: the top-level window of the process with the browse button.
HWND WaitForMain(DWORD pid) {
  for (int i = 0; i < 300; ++i) {
    MainSearch s{pid, nullptr};
    EnumWindows(MainCandidate, reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    Sleep(100);
  }
  return nullptr;
}

// Clicks a button that opens a modal box, waits for the box and closes it.
bool OpenAndClose(DWORD pid, HWND main, const wchar_t* button, WPARAM closeWith) {
  HWND b = Button(main, button);
  if (!b) return false;
  PostMessageW(b, BM_CLICK, 0, 0);
  HWND box = WaitForWindow(pid, L"#32770", main);
  if (!box) return false;
  PostMessageW(box, WM_COMMAND, closeWith, 0);
  for (int i = 0; i < 300 && IsWindow(box); ++i) Sleep(100);
  return !IsWindow(box);
}

}  // namespace

// The control loads DLLs by name the way a careless program would: from its
// own folder it takes every planted one Wine lets it; after restricting the
// search to the system folder, none.
TEST(HostilePlantedDlls, ControlProgramShowsTheTestWouldSeeThem) {
  ASSERT_TRUE(OverridesInForce()) << "run under Wine with WINEDLLOVERRIDES set (see CMakeLists.txt)";
  struct Case { const wchar_t* mode; bool loads; } cases[] = {{L"open", true}, {L"restricted", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loads ? "open" : "restricted");
    testkit::TempDir dir;
    const std::wstring control = Plant(dir, VONDREL_CONTROL);
    std::wstring args = c.mode;
    for (const wchar_t* name : kPlanted) args += std::wstring(L" ") + name + L".dll";
    PROCESS_INFORMATION pi = Start(control, args);
    EXPECT_EQ(Finish(pi), 0u);
    std::vector<std::wstring> want;
    if (c.loads)
      for (const wchar_t* name : kNativeFirst) want.push_back(std::wstring(name) + L".dll.loaded");
    std::vector<std::wstring> got = Markers(dir);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
}

TEST(HostilePlantedDlls, TheProgramLoadsNoneOfThem) {
  ASSERT_TRUE(OverridesInForce()) << "run under Wine with WINEDLLOVERRIDES set (see CMakeLists.txt)";
  testkit::TempDir dir;
  // VONDREL_SFX_UNDER_TEST: another build of the program, to try a change.
  const char* other = std::getenv("VONDREL_SFX_UNDER_TEST");
  const std::wstring sfx = Plant(dir, other && *other ? other : VONDREL_SFX);
  PROCESS_INFORMATION pi = Start(sfx, L"");
  HWND main = WaitForMain(pi.dwProcessId);
  if (main) {
    // The folder browser, cancelled; the help box, confirmed.
    EXPECT_TRUE(OpenAndClose(pi.dwProcessId, main, kBrowse, IDCANCEL)) << "folder browser";
    EXPECT_TRUE(OpenAndClose(pi.dwProcessId, main, kHelp, IDOK)) << "help box";
    PostMessageW(main, WM_CLOSE, 0, 0);
  } else {
    ADD_FAILURE() << "no window";
    TerminateProcess(pi.hProcess, 98);
  }
  EXPECT_EQ(Finish(pi), 0u);
  EXPECT_EQ(Markers(dir), std::vector<std::wstring>());
}

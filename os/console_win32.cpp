#include <windows.h>

#include <string>

#include "os/console.h"
#include "util/wide_string.h"

namespace os {

namespace {
HANDLE Handle(TStdStream s) {
  return GetStdHandle(s == TStdStream::In ? STD_INPUT_HANDLE
                      : s == TStdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE h) {
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != FALSE;
}

vondrel::WString Widen(const std::string& utf8) {
  if (utf8.empty()) return vondrel::WString();
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  vondrel::WString w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
  return w;
}

std::string Narrow(const vondrel::WString& w) {
  if (w.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}
}  // namespace

bool IsTerminal(TStdStream stream) { return IsConsole(Handle(stream)); }

int TerminalWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(Handle(TStdStream::Err), &info)) {
    const int w = info.srWindow.Right - info.srWindow.Left + 1;
    if (w > 0) return w;
  }
  return 80;
}

bool WriteText(TStdStream stream, const std::string& utf8) {
  HANDLE h = Handle(stream);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  if (IsConsole(h)) {
    const vondrel::WString w = Widen(utf8);
    size_t done = 0;
    while (done < w.size()) {
      DWORD wrote = 0;
      const DWORD want = static_cast<DWORD>(w.size() - done > 8192 ? 8192 : w.size() - done);
      if (!WriteConsoleW(h, w.data() + done, want, &wrote, nullptr) || wrote == 0) return false;
      done += wrote;
    }
    return true;
  }
  // Redirected: UTF-8 bytes, the same as on POSIX.
  const char* p = utf8.data();
  size_t left = utf8.size();
  while (left > 0) {
    DWORD wrote = 0;
    if (!WriteFile(h, p, static_cast<DWORD>(left), &wrote, nullptr) || wrote == 0) return false;
    p += wrote;
    left -= wrote;
  }
  return true;
}

bool ReadLine(std::string& utf8) {
  utf8.clear();
  HANDLE h = Handle(TStdStream::In);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  if (IsConsole(h)) {
    vondrel::WString line;
    for (;;) {
      wchar_t c;
      DWORD got = 0;
      if (!ReadConsoleW(h, &c, 1, &got, nullptr) || got == 0) {
        if (line.empty()) return false;
        break;
      }
      if (c == L'\n') break;
      if (c == 0x1A && line.empty()) return false;  // Ctrl+Z: end of input
      line += c;
    }
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    utf8 = Narrow(line);
    return true;
  }
  for (;;) {
    char c;
    DWORD got = 0;
    if (!ReadFile(h, &c, 1, &got, nullptr) || got == 0) return !utf8.empty();
    if (c == '\n') break;
    utf8 += c;
  }
  if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
  return true;
}

}  // namespace os

#include "ui/wide.h"

#include <windows.h>
#include "util/wide_string.h"

namespace vondrel::ui {

vondrel::WString Widen(const std::string& bytes, unsigned codePage) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  vondrel::WString out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

vondrel::WString FromGbk(const std::string& text) { return Widen(text, kGbkCodePage); }

vondrel::WString FromAnsi(const std::string& name) { return Widen(name, CP_ACP); }

bool ToAnsi(const vondrel::WString& text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              &lossy);
  if (n <= 0) return false;
  out.assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, &lossy);
  return !lossy;
}

}  // namespace vondrel::ui

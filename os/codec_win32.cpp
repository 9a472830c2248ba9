// Code page <-> UTF-8 with the system's converter. Conversions are strict: an
// invalid byte fails, and so does a character that would only come out as a
// best-fit look-alike or the default character.
#include <windows.h>

#include <string>

#include "os/codec.h"
#include "util/wide_string.h"

namespace os {

namespace {

bool ToWide(const std::string& in, unsigned codePage, vondrel::WString& out) {
  out.clear();
  if (in.empty()) return true;
  const int len = static_cast<int>(in.size());
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), len, nullptr, 0);
  // Some code pages take no flags at all; the round trip below still checks them.
  DWORD flags = MB_ERR_INVALID_CHARS;
  if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    n = MultiByteToWideChar(codePage, 0, in.data(), len, nullptr, 0);
  }
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(codePage, flags, in.data(), len, &out[0], n) == n;
}

bool FromWide(const vondrel::WString& in, unsigned codePage, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  const int len = static_cast<int>(in.size());
  const bool utf8 = codePage == CP_UTF8;
  DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  int n = WideCharToMultiByte(codePage, flags, in.data(), len, nullptr, 0, nullptr, used);
  if (n == 0 && (GetLastError() == ERROR_INVALID_FLAGS || GetLastError() == ERROR_INVALID_PARAMETER)) {
    flags = 0;
    used = nullptr;
    n = WideCharToMultiByte(codePage, 0, in.data(), len, nullptr, 0, nullptr, nullptr);
  }
  if (n <= 0 || usedDefault) return false;
  out.resize(static_cast<size_t>(n));
  if (WideCharToMultiByte(codePage, flags, in.data(), len, &out[0], n, nullptr, used) != n) return false;
  return !usedDefault;
}

}  // namespace

bool DecodeToUtf8(const std::string& bytes, unsigned codePage, std::string& out) {
  if (!IsValidCodePage(codePage)) return false;
  vondrel::WString wide;
  if (!ToWide(bytes, codePage, wide)) return false;
  // The bytes must come back unchanged, or the decoding was not exact.
  std::string back;
  if (!FromWide(wide, codePage, back) || back != bytes) return false;
  return FromWide(wide, CP_UTF8, out);
}

bool EncodeFromUtf8(const std::string& utf8, unsigned codePage, std::string& out) {
  if (!IsValidCodePage(codePage)) return false;
  vondrel::WString wide;
  if (!ToWide(utf8, CP_UTF8, wide) || !FromWide(wide, codePage, out)) return false;
  vondrel::WString back;
  return ToWide(out, codePage, back) && back == wide;
}

}  // namespace os

// Win32 side of the door. Paths arrive as ANSI bytes; they are converted with
// the code page in force and passed to the wide API, with the \\?\ prefix once
// they are too long for the classic limit.
#include <windows.h>

#include <string>
#include <vector>

#include "os/os.h"
#include "os/os_shared.h"
#include "util/errors.h"
#include "util/wide_string.h"

namespace os {

const char kPathSep = '\\';

namespace {
unsigned g_codePageOverride = 0;

vondrel::WString Widen(const std::string& s) {
  if (s.empty()) return vondrel::WString();
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  vondrel::WString w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// Folders are limited to MAX_PATH - 12 characters without the prefix.
vondrel::WString WinPath(const std::string& path) {
  vondrel::WString w = Widen(path);
  if (w.size() < MAX_PATH - 12 || w.rfind(L"\\\\?\\", 0) == 0) return w;
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  vondrel::WString full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
  full.resize(n);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

void SetCodePage(unsigned codePage) { g_codePageOverride = codePage; }
unsigned CodePage() { return g_codePageOverride ? g_codePageOverride : GetACP(); }

bool IsLeadByte(unsigned char b) {
  return IsDBCSLeadByteEx(CodePage(), b) != FALSE;
}

std::string OwnPath() {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

std::string TempPath() {
  char buf[301] = {0};
  GetTempPathA(299, buf);
  return std::string(buf);
}

uint32_t FileAttributes(const std::string& path) {
  if (path.empty()) return kInvalidAttributes;
  return GetFileAttributesW(WinPath(path).c_str());
}

bool CreateDir(const std::string& path) {
  return !path.empty() && CreateDirectoryW(WinPath(path).c_str(), nullptr) != FALSE;
}

bool FileExists(const std::string& path) {
  const uint32_t a = FileAttributes(path);
  return a != kInvalidAttributes && !(a & kDirectoryAttribute);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WinPath(path).c_str()) != FALSE; }

// ---- InputFile -------------------------------------------------------------

InputFile::InputFile(const std::string& path) : path_(path) {
  HANDLE h = CreateFileW(WinPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw vondrel::EOpenError(path);
  handle_ = reinterpret_cast<intptr_t>(h);
}

InputFile::~InputFile() { ::CloseHandle(H(handle_)); }

int64_t InputFile::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(handle_), &size)) throw vondrel::EReadError();
  return size.QuadPart;
}

size_t InputFile::ReadAt(int64_t pos, void* buf, size_t n) const {
  if (pos < 0) return 0;
  size_t done = 0;
  while (done < n) {
    const DWORD want = static_cast<DWORD>(n - done > (1u << 30) ? (1u << 30) : n - done);
    const uint64_t at = static_cast<uint64_t>(pos) + done;
    OVERLAPPED ov = {};
    ov.Offset = static_cast<DWORD>(at);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!ReadFile(H(handle_), static_cast<char*>(buf) + done, want, &got, &ov)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      throw vondrel::EReadError();
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

// ---- OutputFile ------------------------------------------------------------

OutputFile::OutputFile(const std::string& target) : target_(target), handle_(-1) {
  static LONG counter = 0;
  const std::string folder = FolderWithSep(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    wsprintfA(name, "~vondrel-%lx-%lx.tmp", GetCurrentProcessId(),
              static_cast<unsigned long>(InterlockedIncrement(&counter)) + GetTickCount());
    temp_ = folder + name;
    HANDLE h = CreateFileW(WinPath(temp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<intptr_t>(h);
      return;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw vondrel::ECreateError(target);
}

OutputFile::~OutputFile() {
  if (!done_) Discard();
}

void OutputFile::CloseHandle() {
  if (handle_ != -1) {
    BOOL ok = ::CloseHandle(H(handle_));
    handle_ = -1;
    if (!ok && !done_) throw vondrel::EWriteError();
  }
}

void OutputFile::Write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const DWORD want = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
    DWORD wrote = 0;
    if (!WriteFile(H(handle_), p, want, &wrote, nullptr) || wrote == 0) throw vondrel::EWriteError();
    p += wrote;
    n -= wrote;
  }
}

void OutputFile::Commit() {
  try {
    CloseHandle();
  } catch (...) {
    Discard();
    throw;
  }
  const uint32_t attrs = FileAttributes(target_);
  const bool blocked = attrs != kInvalidAttributes &&
                       (attrs & (kDirectoryAttribute | kReadOnlyAttribute)) != 0;
  if (blocked || !MoveFileExW(WinPath(temp_).c_str(), WinPath(target_).c_str(),
                              MOVEFILE_REPLACE_EXISTING)) {
    Discard();
    throw vondrel::ECreateError(target_);
  }
  done_ = true;
}

void OutputFile::Discard() {
  done_ = true;
  if (handle_ != -1) {
    ::CloseHandle(H(handle_));
    handle_ = -1;
  }
  DeleteFileW(WinPath(temp_).c_str());
}

}  // namespace os

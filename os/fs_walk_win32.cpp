#include <windows.h>

#include <string>
#include <vector>

#include "os/fs_walk.h"
#include "util/errors.h"

namespace os {

namespace {

std::wstring Widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// False when the name has no exact form in the ANSI code page.
bool Narrow(const std::wstring& w, std::string& out) {
  out.clear();
  if (w.empty()) return true;
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()),
                                    nullptr, 0, nullptr, &usedDefault);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), &out[0], n,
                      nullptr, &usedDefault);
  return !usedDefault;
}

std::wstring FullPath(const std::wstring& w) {
  const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  const DWORD m = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
  if (m == 0 || m >= n) return w;
  full.resize(m);
  return full;
}

// The long-path form, so deep trees walk as well as shallow ones.
std::wstring LongForm(const std::wstring& full) {
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

struct FindCloser {
  HANDLE h;
  ~FindCloser() {
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
};

vondrel::EError CannotRead(const std::string& folder) {
  return vondrel::EError("Cannot read folder " + folder);
}

void Walk(const std::wstring& wroot, const std::string& root, const std::wstring& wrel,
          const std::string& relative, std::vector<TTreeItem>& out) {
  const std::wstring wfolder = wrel.empty() ? wroot : wroot + (wroot.back() == L'\\' ? L"" : L"\\") + wrel;
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  WIN32_FIND_DATAW fd;
  const std::wstring pattern = wfolder + (wfolder.back() == L'\\' ? L"*" : L"\\*");
  FindCloser find{FindFirstFileW(pattern.c_str(), &fd)};
  if (find.h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return;  // nothing at all, not even "."
    throw CannotRead(folder);
  }
  std::vector<std::pair<std::wstring, std::string>> subfolders;
  do {
    const std::wstring wname = fd.cFileName;
    if (wname == L"." || wname == L"..") continue;
    TTreeItem item;
    std::string name;
    const bool named = Narrow(wname, name);
    if (!named) {
      // Shown with '?' where the code page has no character.
      BOOL dummy;
      const int n = WideCharToMultiByte(CP_ACP, 0, wname.data(), static_cast<int>(wname.size()), nullptr, 0,
                                        nullptr, &dummy);
      name.assign(static_cast<size_t>(n > 0 ? n : 0), '?');
      if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wname.data(), static_cast<int>(wname.size()), &name[0], n, nullptr,
                            &dummy);
    }
    item.relative = relative.empty() ? name : relative + "/" + name;
    const bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool isLink = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!named) {
      item.kind = TTreeKind::BadName;
      item.note = "a name the system code page cannot represent";
    } else if (isDir && isLink) {
      item.kind = TTreeKind::Skipped;
      item.note = "a link to a folder (not followed)";
    } else if (isDir) {
      item.kind = TTreeKind::Folder;
      subfolders.emplace_back(wrel.empty() ? wname : wrel + L"\\" + wname,
                              relative.empty() ? name : relative + "\\" + name);
    } else {
      item.size = (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    }
    out.push_back(std::move(item));
  } while (FindNextFileW(find.h, &fd));
  if (GetLastError() != ERROR_NO_MORE_FILES) throw CannotRead(folder);
  FindClose(find.h);
  find.h = INVALID_HANDLE_VALUE;
  for (const auto& sub : subfolders) Walk(wroot, root, sub.first, sub.second, out);
}

}  // namespace

std::vector<TTreeItem> WalkTree(const std::string& root) {
  const std::wstring wroot = LongForm(FullPath(Widen(root)));
  const DWORD attrs = root.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wroot.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY))
    throw CannotRead(root);
  std::vector<TTreeItem> out;
  std::wstring trimmed = wroot;
  while (trimmed.size() > 7 && trimmed.back() == L'\\') trimmed.pop_back();
  Walk(trimmed, root, std::wstring(), std::string(), out);
  return out;
}

std::string AbsolutePath(const std::string& path) {
  std::string out;
  if (path.empty() || !Narrow(FullPath(Widen(path)), out)) return path;
  return out;
}

}  // namespace os

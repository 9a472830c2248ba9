#include <windows.h>

#include <string>
#include <vector>

#include "os/fs_walk.h"
#include "util/errors.h"
#include "util/wide_string.h"

namespace os {

namespace {

vondrel::WString Widen(const std::string& s) {
  if (s.empty()) return vondrel::WString();
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  vondrel::WString w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// False when the name has no exact form in the ANSI code page.
bool Narrow(const vondrel::WString& w, std::string& out) {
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

vondrel::WString FullPath(const vondrel::WString& w) {
  const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  vondrel::WString full(n, L'\0');
  const DWORD m = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
  if (m == 0 || m >= n) return w;
  full.resize(m);
  return full;
}

// The long-path form, so deep trees walk as well as shallow ones.
vondrel::WString LongForm(const vondrel::WString& full) {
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

void Walk(const vondrel::WString& wroot, const std::string& root, const vondrel::WString& wrel,
          const std::string& relative, std::vector<TTreeItem>& out) {
  const vondrel::WString wfolder = wrel.empty() ? wroot : wroot + (wroot.back() == L'\\' ? L"" : L"\\") + wrel;
  std::string folder = relative.empty() ? root : root + "\\" + relative;
  for (auto& c : folder)
    if (c == '/') c = '\\';
  WIN32_FIND_DATAW fd;
  const vondrel::WString pattern = wfolder + (wfolder.back() == L'\\' ? L"*" : L"\\*");
  FindCloser find{FindFirstFileW(pattern.c_str(), &fd)};
  if (find.h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return;  // nothing at all, not even "."
    throw CannotRead(folder);
  }
  std::vector<std::pair<vondrel::WString, std::string>> subfolders;
  do {
    const vondrel::WString wname = fd.cFileName;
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
      subfolders.emplace_back(wrel.empty() ? wname : wrel + L"\\" + wname, item.relative);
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
  const vondrel::WString wroot = LongForm(FullPath(Widen(root)));
  const DWORD attrs = root.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wroot.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY))
    throw CannotRead(root);
  std::vector<TTreeItem> out;
  vondrel::WString trimmed = wroot;
  while (trimmed.size() > 7 && trimmed.back() == L'\\') trimmed.pop_back();
  Walk(trimmed, root, vondrel::WString(), std::string(), out);
  return out;
}

std::string AbsolutePath(const std::string& path) {
  std::string out;
  if (path.empty() || !Narrow(FullPath(Widen(path)), out)) return path;
  return out;
}

}  // namespace os

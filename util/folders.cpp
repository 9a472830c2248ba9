#include "util/folders.h"

#include "os/os.h"

namespace vondrel {

namespace {
// Position just past the last separator, or 0 when there is none.
size_t AfterLastSeparator(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (os::IsPathSeparator(path, i)) return i + 1;
  return 0;
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string GetTempDir() { return os::TempPath(); }

bool DirExists(const std::string& path) {
  const uint32_t a = os::FileAttributes(path);
  return a != os::kInvalidAttributes && (a & os::kDirectoryAttribute) != 0;
}

void ForceDirs(std::string folder) {
  if (folder.empty()) return;
  // One trailing separator goes; a second one makes the folder its own parent.
  const size_t last = folder.size() - 1;
  if (IsSlash(folder[last]) && os::IsPathSeparator(folder, last)) folder.erase(last);
  if (folder.size() < 3) return;
  if (DirExists(folder)) return;
  const std::string parent = folder.substr(0, AfterLastSeparator(folder));
  if (parent == folder) return;
  ForceDirs(parent);
  os::CreateDir(folder);
}

std::string FileNamePart(const std::string& path) { return path.substr(AfterLastSeparator(path)); }

std::string FolderPart(const std::string& path) {
  std::string folder = path.substr(0, AfterLastSeparator(path));
  const size_t n = folder.size();
  // Keep the separator of a root ("C:\", "\\", "/"); drop any other.
  if (n >= 2 && IsSlash(folder[n - 1]) && folder[n - 2] != ':' && !IsSlash(folder[n - 2]))
    folder.erase(n - 1);
  return folder;
}

}  // namespace vondrel

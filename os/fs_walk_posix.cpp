#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "os/fs_walk.h"
#include "util/errors.h"

namespace os {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

vondrel::EError CannotRead(const std::string& folder) {
  return vondrel::EError("Cannot read folder " + folder);
}

void Walk(const std::string& root, const std::string& relative, std::vector<TTreeItem>& out) {
  const std::string folder = relative.empty() ? root : root + "/" + relative;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) throw CannotRead(folder);
  std::vector<std::string> subfolders;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (!e) {
      if (errno != 0) throw CannotRead(folder);
      break;
    }
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    TTreeItem item;
    item.relative = relative.empty() ? name : relative + "/" + name;
    const std::string full = folder + "/" + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0) throw CannotRead(full);
    if (S_ISLNK(st.st_mode)) {
      if (::stat(full.c_str(), &st) != 0) {
        item.kind = TTreeKind::Skipped;
        item.note = "a broken symbolic link";
      } else if (S_ISDIR(st.st_mode)) {
        item.kind = TTreeKind::Skipped;
        item.note = "a symbolic link to a folder (not followed)";
      } else if (!S_ISREG(st.st_mode)) {
        item.kind = TTreeKind::Skipped;
        item.note = "a link to a special file";
      } else {
        item.size = static_cast<uint64_t>(st.st_size);
      }
    } else if (S_ISDIR(st.st_mode)) {
      item.kind = TTreeKind::Folder;
      subfolders.push_back(item.relative);
    } else if (S_ISREG(st.st_mode)) {
      item.size = static_cast<uint64_t>(st.st_size);
    } else {
      item.kind = TTreeKind::Skipped;
      item.note = "a special file (device, pipe or socket)";
    }
    out.push_back(std::move(item));
  }
  dir.reset();  // one open folder at a time, however deep the tree
  for (const auto& sub : subfolders) Walk(root, sub, out);
}

}  // namespace

std::vector<TTreeItem> WalkTree(const std::string& root) {
  struct stat st;
  if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw vondrel::EError("Cannot read folder " + root);
  std::vector<TTreeItem> out;
  Walk(root, std::string(), out);
  return out;
}

std::string AbsolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
      if (errno != ERANGE) return path;
      buf.resize(buf.size() * 2);
    }
    full = std::string(buf.data()) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const auto& p : parts) result += "/" + p;
  return result.empty() ? "/" : result;
}

}  // namespace os

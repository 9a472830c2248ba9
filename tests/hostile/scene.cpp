#include "scene.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "os/fs_walk.h"
#include "os/os.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace hostile {

namespace {
constexpr uint64_t kReadLimit = 4u << 20;  // larger files: size and time only

uint64_t Digest(const fs::path& file, uint64_t size) {
  uint64_t h = 1469598103934665603ull;
  if (size > kReadLimit) {
    std::error_code ec;
    return h ^ static_cast<uint64_t>(fs::last_write_time(file, ec).time_since_epoch().count());
  }
  std::ifstream f(file, std::ios::binary);
  char buf[65536];
  while (f.read(buf, sizeof buf) || f.gcount() > 0) {
    for (std::streamsize i = 0; i < f.gcount(); ++i) h = (h ^ static_cast<uint8_t>(buf[i])) * 1099511628211ull;
    if (!f) break;
  }
  return h;
}

#ifdef _WIN32
std::vector<fs::path> TopLevel(const fs::path& folder) {
  std::vector<fs::path> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
#endif
}  // namespace

Tree TakeTree(const std::string& root, const std::string& skip) {
  Tree tree;
  std::error_code ec;
  const fs::path r(root);
  for (auto it = fs::recursive_directory_iterator(r, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(r);
    if (!skip.empty() && it.depth() == 0 && rel == fs::path(skip)) {
      it.disable_recursion_pending();
      continue;
    }
    Item item;
    item.folder = it->is_directory(ec);
    if (!item.folder) {
      item.size = it->file_size(ec);
      item.digest = Digest(it->path(), item.size);
    }
    tree[rel] = item;
  }
  if (ec) tree[fs::path("?walk failed: " + ec.message())] = Item{};
  return tree;
}

std::string Differences(const Tree& before, const Tree& after) {
  std::ostringstream out;
  for (const auto& [path, item] : before) {
    auto it = after.find(path);
    if (it == after.end())
      out << "gone: " << path.generic_u8string() << "\n";
    else if (!(it->second == item))
      out << "changed: " << path.generic_u8string() << "\n";
  }
  for (const auto& [path, item] : after)
    if (!before.count(path)) out << "new: " << path.generic_u8string() << "\n";
  return out.str();
}

std::string ReadBytes(const std::string& path) {
  os::InputFile f(path);
  std::string bytes(static_cast<size_t>(f.Size()), '\0');
  if (f.ReadAt(0, &bytes[0], bytes.size()) != bytes.size()) throw std::runtime_error("short read: " + path);
  return bytes;
}

size_t CountItems(const std::string& root) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(fs::path(root), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

size_t CountFiles(const std::string& root) {
  size_t n = 0;
  for (const auto& item : os::WalkTree(root)) n += item.kind == os::TTreeKind::File;
  return n;
}

void RemoveTree(const std::string& root) {
#ifdef _WIN32
  // std::filesystem stops at the classic limit here; the door's walk does not.
  std::vector<os::TTreeItem> items;
  try {
    items = os::WalkTree(root);
  } catch (const std::exception&) {
    return;
  }
  auto full = [&](const std::string& rel) {
    std::string p = root + "\\" + rel;
    for (auto& c : p)
      if (c == '/') c = '\\';
    return p;
  };
  for (const auto& item : items)
    if (item.kind != os::TTreeKind::Folder) os::RemoveFile(full(item.relative));
  // Deepest first: a folder's items come after it in the walk.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->kind == os::TTreeKind::Folder) {
      const std::string p = full(it->relative);
      std::wstring w(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, p.c_str(), -1, nullptr, 0)), L'\0');
      MultiByteToWideChar(CP_ACP, 0, p.c_str(), -1, &w[0], static_cast<int>(w.size()));
      RemoveDirectoryW((L"\\\\?\\" + w).c_str());
    }
#endif
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(root), ec);
}

std::string Below(const std::string& folder, const std::string& relative) {
  std::string mapped = relative;
  for (size_t i = 0; i < mapped.size(); ++i)
    if (relative[i] == '\\' && !os::IsTrailByte(relative, i)) mapped[i] = os::kPathSep;
  return folder + os::kPathSep + mapped;
}

std::string Scene::InDest(const std::string& relative) const { return Below(Dest(), relative); }

Scene::Scene() {
  os::CreateDir(Dest());
  testkit::WriteFile(InDest("existing.txt"), "the user's file");
  testkit::WriteFile(parent_ / "victim.txt", "beside the destination");
  os::CreateDir(parent_ / "dest-other");
  testkit::WriteFile(parent_ / "dest-other\\keep.txt", "in a sibling folder");
  os::CreateDir(parent_ / "cwd");
  oldCwd_ = fs::current_path();
  fs::current_path(fs::path(parent_ / "cwd"));
}

Scene::~Scene() {
  std::error_code ec;
  fs::current_path(oldCwd_, ec);
}

void Scene::Freeze() {
  outside_ = TakeTree(Parent(), "dest");
#ifdef _WIN32
  driveTop_ = TopLevel(fs::path("C:\\"));
#endif
}

std::string Scene::ChangedOutside() const {
  std::string diff = Differences(outside_, TakeTree(Parent(), "dest"));
#ifdef _WIN32
  if (TopLevel(fs::path("C:\\")) != driveTop_) diff += "the top level of C:\\ changed\n";
#endif
  return diff;
}

}  // namespace hostile

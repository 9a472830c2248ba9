#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "os/os.h"

namespace fs = std::filesystem;

namespace testkit {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path p = base / ("vondrel-test-" + std::to_string(stamp % 1000000007) + "-" +
                         std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
    if (ec) throw std::runtime_error("cannot create " + p.string());
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files left by tests must not keep the folder alive.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& relative) const {
  std::string r = relative;
  for (auto& c : r)
    if (c == '/' || c == '\\') c = os::kPathSep;
  return path_ + os::kPathSep + r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string& path) { return os::FileAttributes(path) != os::kInvalidAttributes; }

std::vector<std::string> ListTree(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = it->path().lexically_relative(root).generic_string();
    out.push_back(it->is_directory() ? rel + "/" : rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

int ScriptedBoxes::Show(const std::string& text, const std::string& caption, unsigned flags) {
  shown.push_back({text, caption, flags});
  if ((flags & 0x0F) != os::kMbYesNo) return os::kIdOk;
  if (answers.empty()) return os::kIdNo;
  const int a = answers.front();
  answers.pop_front();
  return a;
}

}  // namespace testkit

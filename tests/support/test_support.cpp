#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "os/os.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace testkit {

namespace {
// The path in the bytes the program itself uses: the ANSI code page on
// Windows (the runtime's own narrow form is UTF-8 there), raw bytes elsewhere.
std::string AnsiOf(const fs::path& p) {
#ifdef _WIN32
  const std::wstring w = p.wstring();
  if (w.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
  return out;
#else
  return p.generic_string();
#endif
}
}  // namespace

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path p = base / ("vondrel-test-" + std::to_string(stamp % 1000000007) + "-" +
                         std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = AnsiOf(p.make_preferred());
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
#ifdef _WIN32
    std::string rel = AnsiOf(it->path().lexically_relative(root));
    for (auto& c : rel)
      if (c == '\\' && !os::IsTrailByte(rel, &c - &rel[0])) c = '/';
#else
    std::string rel = it->path().lexically_relative(root).generic_string();
#endif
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

#include "harness.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <typeinfo>

#include "engine/extractor.h"
#include "os/os.h"
#include "util/errors.h"

namespace fs = std::filesystem;

namespace fuzzkit {

namespace {

// What the run may not change unnoticed: a file's size, time and first bytes.
struct ItemState {
  bool folder = false;
  uint64_t size = 0;
  fs::file_time_type time{};
  uint64_t hash = 0;
  bool operator==(const ItemState& o) const {
    return folder == o.folder && size == o.size && time == o.time && hash == o.hash;
  }
};
using Snapshot = std::map<fs::path, ItemState>;

uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t HashHead(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  char buf[65536];
  f.read(buf, sizeof buf);
  return Fnv(buf, static_cast<size_t>(f.gcount()));
}

// Never throws: a folder that cannot be walked shows up as a difference.
Snapshot Take(const fs::path& root) {
  Snapshot s;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    ItemState st;
    const fs::path rel = it->path().lexically_relative(root);
    st.folder = it->is_directory(ec);
    if (!st.folder) {
      st.size = it->file_size(ec);
      st.time = it->last_write_time(ec);
      st.hash = HashHead(it->path());
    }
    s[rel] = st;
  }
  if (ec) s[fs::path("<walk failed>")] = ItemState{};
  return s;
}

// Files added, changed or removed between two snapshots (new folders are fine:
// an entry's folders are made before its file). Folders must not vanish.
std::string FileChanges(const Snapshot& before, const Snapshot& after, std::vector<fs::path>& changed) {
  for (const auto& [path, st] : before) {
    auto it = after.find(path);
    if (it == after.end()) return "removed: " + path.generic_u8string();
    if (!(it->second == st)) changed.push_back(path);
  }
  for (const auto& [path, st] : after)
    if (!before.count(path) && !st.folder) changed.push_back(path);
  return std::string();
}

class RandomBoxes : public os::MessageBoxes {
 public:
  explicit RandomBoxes(uint64_t seed) : rng_(seed) {}
  int Show(const std::string&, const std::string&, unsigned flags) override {
    if ((flags & 0x0F) != os::kMbYesNo) return os::kIdOk;
    return (rng_() & 1) ? os::kIdYes : os::kIdNo;
  }

 private:
  std::mt19937_64 rng_;
};

// Beyond this many files the entries are no longer checked one by one; the
// final check then looks for leftover temporary files only.
constexpr size_t kCheckedFiles = 256;

bool LooksTemporary(const fs::path& p) {
  const std::string name = p.filename().u8string();
  return name.find("vondrel-") != std::string::npos && name.size() > 4 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::string Join(const std::string& folder, const char* name) { return folder + os::kPathSep + name; }

}  // namespace

std::string OutFolder(const std::string& sandbox) { return Join(sandbox, "out"); }

std::string ExtractInSandbox(const std::string& sandbox, const uint8_t* data, size_t size) {
  const fs::path root(sandbox);
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(root, ec)) fs::remove_all(item.path(), ec);
  const std::string pkg = Join(sandbox, "pkg.exe");
  const std::string out = OutFolder(sandbox);
  {
    std::ofstream f(fs::path(pkg), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!f) return "harness: cannot write the package";
  }
  fs::create_directory(fs::path(out), ec);
  {
    std::ofstream f(fs::path(out) / "a.txt", std::ios::binary | std::ios::trunc);
    f << "the user's own file";
    if (!f) return "harness: cannot write a.txt";
  }

  const Snapshot start = Take(out);
  Snapshot last = start;
  std::string broken;
  bool oneByOne = true;
  bool refused = false;
  // The rest of the run's choices come from the input too: overwriting, the
  // code page (lead bytes decide where names split), a stop request.
  std::mt19937_64 rng(Fnv(data, size) ^ 0x9E3779B97F4A7C15ull);
  static const unsigned kCodePages[] = {936, 1252, 932};
  os::SetCodePage(kCodePages[rng() % 3]);
  const bool overwrite = rng() % 4 == 0;
  const int32_t stopAt = rng() % 8 == 0 ? static_cast<int32_t>(rng() % 4 + 1) : 0;
  bool upFront = false;  // refused before anything is made, by what the engine checks first
  try {
    RandomBoxes boxes(Fnv(data, size));
    vondrel::TExtractor e(pkg, &boxes);
    e.FDestDir = out;
    e.FOverwrite = overwrite;
    if (e.IsPackage()) {
      try {
        std::string relative;
        for (const auto& entry : e.Entries())
          if (!vondrel::CheckStoredName(entry.name, e.FBaseDir, relative).empty()) upFront = true;
      } catch (const vondrel::EBadPackage&) {
        upFront = true;
      } catch (const vondrel::EError&) {
      }
    }
    e.FOnProgress = [&](const std::string&, int32_t index) {
      if (index == stopAt) e.FStop = true;
    };
    e.FOnEntryDone = [&](const vondrel::TEntryOutcome& o) {
      if (!broken.empty() || !oneByOne) return;
      Snapshot now = Take(out);
      if (now.size() > kCheckedFiles) oneByOne = false;
      std::vector<fs::path> changed;
      broken = FileChanges(last, now, changed);
      if (broken.empty() && changed.size() > (o.written ? 1u : 0u))
        broken = "entry " + std::to_string(o.index) + " changed " + std::to_string(changed.size()) +
                 " files, first " + changed[0].generic_u8string() + (o.written ? "" : " (it was not written)");
      if (broken.empty() && changed.size() == 1 && now[changed[0]].size != o.size)
        broken = "entry " + std::to_string(o.index) + " wrote " + std::to_string(now[changed[0]].size) +
                 " bytes, inflated " + std::to_string(o.size);
      if (!broken.empty()) e.FStop = true;
      last = std::move(now);
    };
    e.Execute();
  } catch (const vondrel::EBadPackage&) {
    refused = true;
  } catch (const vondrel::EError&) {
    // The engine's own failures are fine; what they left is checked below.
  } catch (const std::exception& x) {
    os::SetCodePage(0);
    return std::string("unexpected exception ") + typeid(x).name() + ": " + x.what();
  }
  os::SetCodePage(0);
  if (!broken.empty()) return broken;

  // Whatever the last entry did was checked; nothing may have changed since.
  std::vector<fs::path> changed;
  const Snapshot end = Take(out);
  // A damaged header or an unsafe name anywhere: refused before anything is
  // made, folders included.
  if (upFront && !refused) return "a damaged or unsafe package was not refused";
  if (upFront && end != start) return "a refused package changed the destination";
  std::string why = FileChanges(last, end, changed);
  if (!oneByOne && why.empty()) {
    changed.clear();
    for (const auto& [path, st] : end)
      if (!st.folder && LooksTemporary(path)) changed.push_back(path);
  }
  if (why.empty() && !changed.empty()) why = "left behind after the run: " + changed[0].generic_u8string();
  if (!why.empty()) return why;

  for (const auto& item : fs::directory_iterator(root, ec)) {
    const fs::path name = item.path().filename();
    if (name != "pkg.exe" && name != "out") return "created outside the folder: " + name.generic_u8string();
  }
  if (!fs::is_directory(fs::path(out), ec)) return "the destination folder is gone";
  return std::string();
}

}  // namespace fuzzkit
